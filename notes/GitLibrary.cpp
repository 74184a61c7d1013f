/*
 * Opens libgit2 at run time and hands out a table of its merge and diff functions. Git() does the
 * work on its first call and afterwards answers with the remembered result, a failure included.
 * The single Loader keeps the library name, the table and that result under one mutex, and
 * UseGitLibraryNamed clears the result so that the next call opens again.
 */
#include "notes/GitLibrary.h"

#include "platform/Log.h"

#include <dlfcn.h>

#include <mutex>

namespace orvane {

namespace {

struct Loader
{
    std::mutex mutex;
    QByteArray name;
    bool tried = false;
    GitFunctions functions{};
    const GitFunctions *loaded = nullptr;
};

Loader &TheLoader()
{
    static Loader loader;
    return loader;
}

template <typename F>
bool Take(void *handle, const char *symbol, F &into)
{
    into = reinterpret_cast<F>(dlsym(handle, symbol));
    return into != nullptr;
}

const GitFunctions *Open(const QByteArray &soname, GitFunctions &f)
{
    // Kept open for the rest of the run: a merge can be asked for until the program ends.
    void *handle = dlopen(soname.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        qCWarning(lcNotes, "cannot load %s, notes changed on two machines are kept apart: %s",
                  soname.constData(), dlerror());
        return nullptr;
    }
    decltype(&git_libgit2_init) init = nullptr;
    // The chain stops at the first symbol not found and can leave the table partly filled; the
    // null returned below keeps callers away from it.
    const bool all = Take(handle, "git_libgit2_init", init)
                     && Take(handle, "git_merge_file_input_init", f.merge_file_input_init)
                     && Take(handle, "git_merge_file_options_init", f.merge_file_options_init)
                     && Take(handle, "git_merge_file", f.merge_file)
                     && Take(handle, "git_merge_file_result_free", f.merge_file_result_free)
                     && Take(handle, "git_diff_options_init", f.diff_options_init)
                     && Take(handle, "git_diff_buffers", f.diff_buffers);
    if (!all) {
        qCWarning(lcNotes, "%s lacks a function the merge needs, notes changed on two machines are kept apart",
                  soname.constData());
        dlclose(handle);
        return nullptr;
    }
    if (init() < 0) {
        qCWarning(lcNotes, "%s cannot be initialised, notes changed on two machines are kept apart",
                  soname.constData());
        return nullptr;
    }
    // Points into the static Loader, so the caller has nothing to free.
    return &f;
}

} // namespace

const GitFunctions *Git()
{
    Loader &l = TheLoader();
    const std::lock_guard lock(l.mutex);
    if (!l.tried) {
        // Set before the attempt, so a library that fails to load is not tried again at each
        // merge.
        l.tried = true;
        l.loaded = Open(l.name.isEmpty() ? QByteArrayLiteral(ORVANE_LIBGIT2_SONAME) : l.name, l.functions);
    }
    return l.loaded;
}

void UseGitLibraryNamed(const QByteArray &soname)
{
    Loader &l = TheLoader();
    const std::lock_guard lock(l.mutex);
    l.name = soname;
    l.tried = false;
    l.loaded = nullptr;
}

} // namespace orvane
