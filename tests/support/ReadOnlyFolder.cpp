#include "ReadOnlyFolder.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

// These definitions take the place of the C library's for the whole program
// (a program's own symbols come first when shared libraries are bound), so
// Qt's permission checks reach them too.

namespace {

std::mutex g_mutex;
std::string g_folder; // absolute, without a trailing separator; empty when none

bool deniesWrite(int dirfd, const char* path, int mode) {
    if (!(mode & W_OK) || !path) return false;
    std::string full;
    if (path[0] == '/') {
        full = path;
    } else if (dirfd == AT_FDCWD) {
        char cwd[4096];
        if (!getcwd(cwd, sizeof cwd)) return false;
        full = std::string(cwd) + '/' + path;
    } else {
        return false;
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_folder.empty()) return false;
    return full.compare(0, g_folder.size(), g_folder) == 0 &&
           (full.size() == g_folder.size() || full[g_folder.size()] == '/');
}

template <typename F> F real(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

int access(const char* path, int mode) noexcept {
    if (deniesWrite(AT_FDCWD, path, mode)) {
        errno = EACCES;
        return -1;
    }
    static const auto next = real<int (*)(const char*, int)>("access");
    return next(path, mode);
}

int faccessat(int dirfd, const char* path, int mode, int flags) noexcept {
    if (deniesWrite(dirfd, path, mode)) {
        errno = EACCES;
        return -1;
    }
    static const auto next = real<int (*)(int, const char*, int, int)>("faccessat");
    return next(dirfd, path, mode, flags);
}

int euidaccess(const char* path, int mode) noexcept {
    if (deniesWrite(AT_FDCWD, path, mode)) {
        errno = EACCES;
        return -1;
    }
    static const auto next = real<int (*)(const char*, int)>("euidaccess");
    return next(path, mode);
}

} // extern "C"

namespace testsupport {

ReadOnlyFolder::ReadOnlyFolder(const QString& folder) {
    const std::string path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath()).toStdString();
    std::lock_guard<std::mutex> lock(g_mutex);
    g_folder = path;
}

ReadOnlyFolder::~ReadOnlyFolder() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_folder.clear();
}

} // namespace testsupport
