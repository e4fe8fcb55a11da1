# Writes OUTPUT, the QML of each layer of LAYERS (STYLES/<layer>.qml) as C++
# byte arrays and a table of them (EmbeddedStyles), for a .cpp to include:
#   cmake -DSTYLES=dir -DLAYERS="sections;slots" -DOUTPUT=file.inc -P embed_styles.cmake
set(text "// Made at build time from QML files by src/gis/embed_styles.cmake.\n")
set(table "")
foreach(layer ${LAYERS})
  file(READ ${STYLES}/${layer}.qml hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND text "constexpr unsigned char ${layer}Qml[] = {${bytes}};\n")
  string(APPEND table "    {\"${layer}\", ${layer}Qml, sizeof ${layer}Qml},\n")
endforeach()
string(APPEND text "constexpr EmbeddedStyle EmbeddedStyles[] = {\n${table}};\n")
file(WRITE ${OUTPUT}.new "${text}")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
