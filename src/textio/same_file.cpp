/*
 * Looks each path up with stat and compares device and inode, so links are followed and the
 * spelling of a path does not matter.
 */
#include "textio/same_file.h"

#include <sys/stat.h>

#include <optional>

namespace trelvane {

namespace {

struct FileIdentity {
    dev_t device;
    ino_t inode;
    bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> identityOf(std::string_view path) {
    if (path.empty() || path.find('\0') != std::string_view::npos) return std::nullopt;
    // stat needs a terminated string, which a string_view does not promise.
    std::string cPath(path);
    struct stat info;
    if (::stat(cPath.c_str(), &info) != 0) return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino};
}

}  // namespace

bool isSameFile(std::string_view a, std::string_view b) {
    std::optional<FileIdentity> first = identityOf(a);
    // Two failed lookups would compare equal as empty optionals, hence the has_value test first.
    return first.has_value() && first == identityOf(b);
}

const std::string* sameFileAmong(std::string_view path, std::span<const std::string> files) {
    std::optional<FileIdentity> identity = identityOf(path);
    if (!identity.has_value()) return nullptr;
    for (const std::string& file : files) {
        if (identityOf(file) == identity) return &file;
    }
    return nullptr;
}

}  // namespace trelvane
