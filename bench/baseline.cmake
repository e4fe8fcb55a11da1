# The yardstick for trelvane's file work, built from baseline.cpp alone; the
# capacity script compiles the same file with a single g++ command.
add_executable(baseline ${CMAKE_CURRENT_LIST_DIR}/baseline.cpp)
target_compile_features(baseline PRIVATE cxx_std_20)
target_compile_options(baseline PRIVATE -Wall -Wextra -Wpedantic)
