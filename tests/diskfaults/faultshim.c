/* Fails one chosen call among the writes, flushes, syncs, renames, removals,
 * creations and closes that touch files under one directory. Loaded with
 * LD_PRELOAD; set up through the environment or orvane_fault_set():
 *
 *   ORVANE_FAULT_DIR   the directory watched (a prefix of absolute paths)
 *   ORVANE_FAULT_AT    1-based number of the call that fails; 0 fails none
 *   ORVANE_FAULT_ARM   when set, counting starts once this file exists
 *   ORVANE_FAULT_LOG   every counted call is appended here as "n op path"
 *
 * A write fails with ENOSPC, any other call with EIO. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

/* An empty string means that no directory is watched. */
static char watched[PATH_MAX];
static long fail_at = -1;        /* -1: not yet read from the environment */
/* Atomic, since the wrapped calls can come from several threads. */
static long counted;
/* Stored with release after the settings and loaded with acquire, so a thread that sees 1 also
   sees the settings written before it. */
static int env_read;

/* Runs at the first wrapped call that needs the settings. Two threads may both get past the check,
   but they read the same environment and store the same values. */
static void read_env(void)
{
    if (__atomic_load_n(&env_read, __ATOMIC_ACQUIRE))
        return;
    const char *d = getenv("ORVANE_FAULT_DIR");
    const char *at = getenv("ORVANE_FAULT_AT");
    if (d && !watched[0])
        snprintf(watched, sizeof watched, "%s", d);
    /* An unset or non-numeric ORVANE_FAULT_AT gives 0, so calls are counted and none fails. */
    if (fail_at < 0)
        fail_at = at ? atol(at) : 0;
    __atomic_store_n(&env_read, 1, __ATOMIC_RELEASE);
}

/* Looked up by name with dlsym() in the tests, so its name and signature must match their function
   pointer types. A null or empty dir disarms. For example, ("/tmp/x", 7) restarts the count at 0
   and makes the seventh call under /tmp/x fail. */
void orvane_fault_set(const char *dir, long at)
{
    snprintf(watched, sizeof watched, "%s", dir ? dir : "");
    fail_at = at;
    if (dir && *dir)   /* a new round; disarming keeps the count for reading */
        __atomic_store_n(&counted, 0, __ATOMIC_SEQ_CST);
    /* Keeps read_env() from running later; otherwise, after a disarm, it would fill the emptied
       directory again from the environment. */
    __atomic_store_n(&env_read, 1, __ATOMIC_RELEASE);
}

long orvane_fault_count(void) { return __atomic_load_n(&counted, __ATOMIC_SEQ_CST); }

/* Matches whole path components: with "/tmp/a" watched, "/tmp/a" and "/tmp/a/1.JTN" match but
   "/tmp/ab" does not. Trailing slashes are ignored, so "/tmp/a/" behaves the same. A null path
   never matches, which lets callers with one path pass NULL for the second. */
static int under_watch(const char *path)
{
    size_t n = strlen(watched);
    if (!n || !path)
        return 0;
    while (n > 1 && watched[n - 1] == '/')
        --n;
    return strncmp(path, watched, n) == 0 && (path[n] == '/' || path[n] == 0);
}

/* out must hold PATH_MAX bytes. readlink() writes no terminator, so one byte is kept back for it.
   A pipe or socket yields a name such as "pipe:[123]", which does not begin with a slash and so
   lies under no absolute directory. */
static int fd_path(int fd, char *out)
{
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, out, PATH_MAX - 1);
    if (n < 0)
        return 0;
    out[n] = 0;
    return 1;
}

/* Builds an absolute path by text alone: symbolic links and ".." stay as written, whereas
   fd_path() returns the path the kernel resolved. A relative name is joined to the working
   directory or to the directory behind dirfd; if that cannot be found, the base is left empty. out
   must hold PATH_MAX bytes. */
static void at_path(int dirfd, const char *path, char *out)
{
    if (path[0] == '/') {
        snprintf(out, PATH_MAX, "%s", path);
        return;
    }
    char base[PATH_MAX] = "";
    if (dirfd == AT_FDCWD) {
        if (!getcwd(base, sizeof base))
            base[0] = 0;
    } else if (!fd_path(dirfd, base)) {
        base[0] = 0;
    }
    snprintf(out, PATH_MAX, "%s/%s", base, path);
}

/* Whether this call fails; counts it when it touches the watched directory. */
static int should_fail(const char *op, const char *path, const char *path2)
{
    read_env();
    /* A rename with both names in the directory still counts as one call. */
    if (!under_watch(path) && !under_watch(path2))
        return 0;
    /* Looked at on every call. Until the file exists, calls pass uncounted, so number 1 is the
       first call after it appears. */
    const char *arm = getenv("ORVANE_FAULT_ARM");
    if (arm && *arm && access(arm, F_OK) != 0)
        return 0;
    /* Adding and reading in one step gives each call its own number, even across threads, so no
       two calls can both match fail_at. */
    const long n = __atomic_add_fetch(&counted, 1, __ATOMIC_SEQ_CST);
    const char *log = getenv("ORVANE_FAULT_LOG");
    if (log && *log) {
        /* A plain open() here would enter this library's own wrapper, which counts creations and
           calls back into this function. */
        static int (*real_open)(const char *, int, ...);
        if (!real_open)
            real_open = (int (*)(const char *, int, ...))dlsym(RTLD_NEXT, "open");
        static ssize_t (*real_write)(int, const void *, size_t);
        if (!real_write)
            real_write = (ssize_t(*)(int, const void *, size_t))dlsym(RTLD_NEXT, "write");
        /* O_APPEND puts each line at the end of the log, even when several processes share it. */
        const int fd = real_open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) {
            char line[2 * PATH_MAX + 64];
            const int len = snprintf(line, sizeof line, "%ld %s %s%s%s\n", n, op, path ? path : "",
                                     path2 ? " " : "", path2 ? path2 : "");
            /* snprintf() returns the length it wanted, not what fitted, so the count is capped at
               what the buffer holds. */
            if (len > 0)
                real_write(fd, line, (size_t)(len < (int)sizeof line ? len : (int)sizeof line - 1));
            close(fd);   /* the log is outside the watched directory */
        }
    }
    /* Only the call with exactly this number fails. Later ones succeed, so the program's own
       clean-up after the fault runs for real. */
    return fail_at > 0 && n == fail_at;
}

/* With nothing watched, the lookup in /proc is skipped. A descriptor whose path cannot be read is
   neither counted nor failed. */
static int fd_fails(const char *op, int fd)
{
    char p[PATH_MAX];
    read_env();
    if (!watched[0] || !fd_path(fd, p))
        return 0;
    return should_fail(op, p, NULL);
}

/* Declares real_name and fills it at first use with the next definition after this library. It
   expands to more than one statement, so it belongs at the top of a function body, not under an
   unbraced if. */
#define REAL(name) \
    static __typeof__(&name) real_##name; \
    if (!real_##name) real_##name = (__typeof__(&name))dlsym(RTLD_NEXT, #name)

/* The fault comes before the real call, so a failed write leaves no bytes behind; it is never a
   short write. */
ssize_t write(int fd, const void *buf, size_t n)
{
    REAL(write);
    if (fd_fails("write", fd)) { errno = ENOSPC; return -1; }
    return real_write(fd, buf, n);
}

/* Wrapped under both names because a program may be bound to either. The log calls all the write
   variants "write". */
ssize_t pwrite64(int fd, const void *buf, size_t n, off_t off)
{
    REAL(pwrite64);
    if (fd_fails("write", fd)) { errno = ENOSPC; return -1; }
    return real_pwrite64(fd, buf, n, off);
}

ssize_t pwrite(int fd, const void *buf, size_t n, off_t off)
{
    REAL(pwrite);
    if (fd_fails("write", fd)) { errno = ENOSPC; return -1; }
    return real_pwrite(fd, buf, n, off);
}

/* Counts once, however many buffers it carries. */
ssize_t writev(int fd, const struct iovec *iov, int count)
{
    REAL(writev);
    if (fd_fails("write", fd)) { errno = ENOSPC; return -1; }
    return real_writev(fd, iov, count);
}

/* A failed flush leaves the bytes already written in the file; only the request to force them to
   disk is dropped. */
int fsync(int fd)
{
    REAL(fsync);
    if (fd_fails("fsync", fd)) { errno = EIO; return -1; }
    return real_fsync(fd);
}

int fdatasync(int fd)
{
    REAL(fdatasync);
    if (fd_fails("fdatasync", fd)) { errno = EIO; return -1; }
    return real_fdatasync(fd);
}

/* The path must be looked up before the descriptor is closed, since its /proc entry disappears
   with it. */
int close(int fd)
{
    REAL(close);
    if (fd_fails("close", fd)) {
        real_close(fd);   /* as the kernel does: the descriptor is gone either way */
        /* Set after real_close(), which may change errno itself. */
        errno = EIO;
        return -1;
    }
    return real_close(fd);
}

/* The absolute copies serve only the check; the real call gets the caller's own arguments. A
   failure leaves both names as they were. */
int rename(const char *from, const char *to)
{
    REAL(rename);
    char a[PATH_MAX], b[PATH_MAX];
    at_path(AT_FDCWD, from, a);
    at_path(AT_FDCWD, to, b);
    if (should_fail("rename", a, b)) { errno = EIO; return -1; }
    return real_rename(from, to);
}

/* Each relative name is resolved against its own directory descriptor. */
int renameat(int fd1, const char *from, int fd2, const char *to)
{
    REAL(renameat);
    char a[PATH_MAX], b[PATH_MAX];
    at_path(fd1, from, a);
    at_path(fd2, to, b);
    if (should_fail("rename", a, b)) { errno = EIO; return -1; }
    return real_renameat(fd1, from, fd2, to);
}

/* Logged as "rename" like the other two, so numbering does not depend on which variant the program
   uses. */
int renameat2(int fd1, const char *from, int fd2, const char *to, unsigned flags)
{
    REAL(renameat2);
    char a[PATH_MAX], b[PATH_MAX];
    at_path(fd1, from, a);
    at_path(fd2, to, b);
    if (should_fail("rename", a, b)) { errno = EIO; return -1; }
    return real_renameat2(fd1, from, fd2, to, flags);
}

int unlink(const char *path)
{
    REAL(unlink);
    char a[PATH_MAX];
    at_path(AT_FDCWD, path, a);
    if (should_fail("unlink", a, NULL)) { errno = EIO; return -1; }
    return real_unlink(path);
}

int unlinkat(int fd, const char *path, int flags)
{
    REAL(unlinkat);
    char a[PATH_MAX];
    at_path(fd, path, a);
    /* With AT_REMOVEDIR this removes a directory. The test stops before should_fail(), so such a
       call takes no number. */
    if (!(flags & AT_REMOVEDIR) && should_fail("unlink", a, NULL)) { errno = EIO; return -1; }
    return real_unlinkat(fd, path, flags);
}

/* Creations, and the opening of a directory to flush it. */
static int creates(int flags) { return (flags & O_CREAT) || (flags & __O_TMPFILE) == __O_TMPFILE; }
/* Opening an existing file without either kind of flag is not counted. __O_TMPFILE can share bits
   with O_DIRECTORY, so creates() compares the whole mask, or a plain directory open could pass for
   a creation. */
static int counted_open(int flags) { return creates(flags) || (flags & O_DIRECTORY); }
static const char *open_kind(int flags) { return creates(flags) ? "create" : "opendir"; }
/* A creation fails with ENOSPC just as a write does; opening a directory fails with EIO. */
static int open_errno(int flags) { return creates(flags) ? ENOSPC : EIO; }

/* The mode argument exists only when a file may be created, so reading it in other cases would be
   undefined. Otherwise 0 is passed on, which the real call ignores. */
#define OPEN_WRAPPER(name, ...)                                                   \
    int name(const char *path, int flags, ...)                                    \
    {                                                                             \
        REAL(name);                              \
        mode_t mode = 0;                                                          \
        if (creates(flags)) {                                                     \
            va_list ap;                                                           \
            va_start(ap, flags);                                                  \
            mode = va_arg(ap, mode_t);                                            \
            va_end(ap);                                                           \
        }                                                                         \
        if (counted_open(flags)) {                                                \
            char a[PATH_MAX];                                                     \
            at_path(AT_FDCWD, path, a);                                           \
            if (should_fail(open_kind(flags), a, NULL)) { errno = open_errno(flags); return -1; } \
        }                                                                         \
        return real_##name(path, flags, mode);                                    \
    }
OPEN_WRAPPER(open)
OPEN_WRAPPER(open64)

#define OPENAT_WRAPPER(name)                                                      \
    int name(int dirfd, const char *path, int flags, ...)                         \
    {                                                                             \
        REAL(name);                         \
        mode_t mode = 0;                                                          \
        if (creates(flags)) {                                                     \
            va_list ap;                                                           \
            va_start(ap, flags);                                                  \
            mode = va_arg(ap, mode_t);                                            \
            va_end(ap);                                                           \
        }                                                                         \
        if (counted_open(flags)) {                                                \
            char a[PATH_MAX];                                                     \
            at_path(dirfd, path, a);                                              \
            if (should_fail(open_kind(flags), a, NULL)) { errno = open_errno(flags); return -1; } \
        }                                                                         \
        return real_##name(dirfd, path, flags, mode);                             \
    }
OPENAT_WRAPPER(openat)
OPENAT_WRAPPER(openat64)
