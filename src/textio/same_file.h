// Whether two paths name one file: the same device and inode, as stat(2)
// gives them, so a symbolic link and a hard link name the file they lead to.
// It guards the files that a program reads against the files it creates.
//
//   isSameFile("out/a.txt", "out/../out/a.txt")  gives true;
//   isSameFile("link", "data.txt")               gives true when "link" is a
//                                                symbolic or hard link to it;
//   isSameFile("missing.txt", "missing.txt")     gives false: a path that does
//                                                not exist names no file.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace trelvane {

// False as well when either path cannot be looked at (a folder on it is
// missing or unreadable) or holds a NUL byte, which no file name can.
bool isSameFile(std::string_view a, std::string_view b);

// The first of the files that names the same file as path, or nullptr. The
// path is looked at once; when it names no file, the others are not looked at.
//   sameFileAmong("out/thalweg.out", {"Trelvane.txt", "in/s.txt"}) gives a
//   pointer to "in/s.txt" when out/thalweg.out is a link to in/s.txt.
const std::string* sameFileAmong(std::string_view path, std::span<const std::string> files);

}  // namespace trelvane
