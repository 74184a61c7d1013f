#pragma once

#include <QByteArray>

#include <git2.h>

namespace orvane {

// libgit2, opened the first time two versions of a note have to be put together
// instead of at every start: it brings its TLS, SSH, HTTP and Kerberos libraries with
// it, and few runs ever merge.
struct GitFunctions
{
    decltype(&git_merge_file_input_init) merge_file_input_init;
    decltype(&git_merge_file_options_init) merge_file_options_init;
    decltype(&git_merge_file) merge_file;
    decltype(&git_merge_file_result_free) merge_file_result_free;
    decltype(&git_diff_options_init) diff_options_init;
    decltype(&git_diff_buffers) diff_buffers;
};

// The library's functions, loaded and initialised once; null when it cannot be
// loaded, which the log is told the first time.
const GitFunctions *Git();

// Opens the library by this name from the next call of Git() on; an empty name goes
// back to the one the program was built against. For tests: a name that is not there.
void UseGitLibraryNamed(const QByteArray &soname);

} // namespace orvane
