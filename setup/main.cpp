// The launcher run from the distribution: clears stale 3D-control libraries from
// its own directory and starts the notes program beside it as the installer.
// Standard library and POSIX only; shows nothing and always ends with 0.

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string OwnDirectory()
{
    std::string buf(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0)
        return {};
    buf.resize(static_cast<size_t>(n));
    const size_t slash = buf.rfind('/');
    if (slash == std::string::npos)
        return {};
    return buf.substr(0, slash + 1);
}

// MS-DOS names are case-blind: "ctl3dv2.dll" is the same library.
void RemoveCaseBlind(const std::string &dir, const char *name)
{
    DIR *d = opendir(dir.c_str());
    if (!d)
        return;
    while (dirent *e = readdir(d)) {
        if (strcasecmp(e->d_name, name) == 0)
            unlink((dir + e->d_name).c_str());
    }
    closedir(d);
}

// Double fork: the installer is reparented away from us, so it never lingers as
// a zombie of whoever started the launcher, and we do not wait for it.
void StartInstaller(const std::string &program)
{
    const pid_t child = fork();
    if (child < 0)
        return;
    if (child == 0) {
        setsid();
        const pid_t grandchild = fork();
        if (grandchild == 0) {
            // Nothing to read from whoever started the launcher.
            const int null = open("/dev/null", O_RDONLY);
            if (null >= 0) {
                dup2(null, STDIN_FILENO);
                if (null != STDIN_FILENO)
                    close(null);
            }
            char *const argv[] = {const_cast<char *>(program.c_str()),
                                  const_cast<char *>("SETUP"), nullptr};
            execv(program.c_str(), argv);
            _exit(127);
        }
        _exit(0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

} // namespace

int main()
{
    const std::string dir = OwnDirectory();
    if (!dir.empty()) {
        RemoveCaseBlind(dir, "CTL3DV2.DLL");
        RemoveCaseBlind(dir, "CTL3D.DLL");
        StartInstaller(dir + "jotpad");
    }
    return 0;
}
