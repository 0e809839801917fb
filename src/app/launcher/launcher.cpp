// The desktop menu's way into the program: it changes into the learner's decks folder, "Zelvo"
// in the documents folder, so the program never drills whatever *.txt lies in the home folder.
// On first use it makes the folder and fills it with the sample decks. The program and the
// samples are found from where this launcher is installed. Whatever goes wrong is shown in a
// box as well as on standard error, which nobody sees from a menu.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <FL/Fl.H>
#include <FL/fl_ask.H>

#include "app/fltk/font_family.h"

#ifndef ZELVO_SAMPLES_FROM_BIN
#error "ZELVO_SAMPLES_FROM_BIN: the samples folder, relative to the launcher's own folder"
#endif

namespace {

const char DecksFolderName[] = "Zelvo";

struct Failure {
    std::string text;  // empty: no failure
};

Failure failure(const char* what, const std::string& path, int error = 0)
{
    std::string text = std::string(what) + ":\n" + path;
    if (error) text += "\n" + std::string(std::strerror(error));
    return {text};
}

// A face with Japanese glyphs for the box: folder names may be Japanese. FLTK reads the first
// character of a face name as its style, a space for the regular one.
void chooseBoxFont()
{
    static char family[128];
    for (const char* pattern : {"IPAGothic", ":lang=ja"}) {
        const std::string found = fltkapp::firstFamily(pattern);
        if (found.empty()) continue;
        std::snprintf(family, sizeof family, " %s", found.c_str());
        break;
    }
    if (family[0]) {
        Fl::set_font(FL_FREE_FONT, family);
        fl_message_font(FL_FREE_FONT, 14);
    }
}

// A display that cannot be opened leaves the message on standard error alone.
void quietFatal(const char*, ...) { std::exit(1); }

int showFailure(const Failure& failed)
{
    std::fprintf(stderr, "zelvo-launcher: %s\n", failed.text.c_str());
    const char* display = std::getenv("DISPLAY");
    if (display && display[0]) {
        Fl::fatal = quietFatal;
        chooseBoxFont();
        fl_message_title("Zelvo");
        fl_alert("%s", failed.text.c_str());
    }
    return 1;
}

std::string homeFolder()
{
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return home;
    const passwd* user = getpwuid(getuid());
    return user && user->pw_dir ? user->pw_dir : "/";
}

// The documents folder that user-dirs.dirs names ("$HOME/..." or an absolute path, in double
// quotes, with backslash escapes), else ~/Documents.
std::string documentsFolder(const std::string& home)
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string dirs =
        (config && config[0] == '/' ? std::string(config) : home + "/.config") + "/user-dirs.dirs";
    std::string found;
    if (FILE* file = std::fopen(dirs.c_str(), "r")) {
        char line[4096];
        while (std::fgets(line, sizeof line, file)) {
            const char* p = line + std::strspn(line, " \t");
            const char key[] = "XDG_DOCUMENTS_DIR=\"";
            if (std::strncmp(p, key, sizeof key - 1) != 0) continue;
            p += sizeof key - 1;
            std::string value;
            for (; *p && *p != '"'; ++p) {
                if (*p == '\\' && p[1]) ++p;
                value += *p;
            }
            if (*p != '"') continue;  // no closing quote: not a value
            if (value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/'))
                found = home + value.substr(5);
            else if (!value.empty() && value[0] == '/')
                found = value;
        }
        std::fclose(file);
    }
    return found.empty() ? home + "/Documents" : found;
}

// Makes `path` and its missing parents.
Failure makeFolders(const std::string& path)
{
    for (size_t cut = 1; cut <= path.size(); ++cut) {
        if (cut < path.size() && path[cut] != '/') continue;
        const std::string part = path.substr(0, cut);
        if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
            return failure("デッキのフォルダーを作れません / The decks folder cannot be made", path, errno);
    }
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return failure("デッキのフォルダーを作れません / The decks folder cannot be made", path,
                       ENOTDIR);
    if (access(path.c_str(), W_OK | X_OK) != 0)
        return failure("デッキのフォルダーに書き込めません / The decks folder cannot be written", path,
                       errno);
    return {};
}

bool isDeckName(const char* name)
{
    const size_t length = std::strlen(name);
    return length >= 4 && std::strcmp(name + length - 4, ".txt") == 0;
}

// The names of the regular *.txt files in `folder`; false when it cannot be read.
bool deckNames(const std::string& folder, std::vector<std::string>& names)
{
    DIR* dir = opendir(folder.c_str());
    if (!dir) return false;
    while (const dirent* entry = readdir(dir)) {
        struct stat info;
        if (isDeckName(entry->d_name) && stat((folder + "/" + entry->d_name).c_str(), &info) == 0 &&
            S_ISREG(info.st_mode))
            names.push_back(entry->d_name);
    }
    closedir(dir);
    return true;
}

bool writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Copies `from` to `to` unless `to` exists: written whole under a hidden name first, then
// linked to its name, which fails rather than replace a file that appeared meanwhile.
Failure copyNew(const std::string& from, const std::string& to, const std::string& folder)
{
    const char* what = "見本のデッキを写せません / A sample deck cannot be copied";
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return failure(what, from, errno);
    std::string temp = folder + "/.zelvo-sample-XXXXXX";
    const int out = mkostemp(&temp[0], O_CLOEXEC);
    if (out < 0) {
        const int error = errno;
        close(in);
        return failure(what, to, error);
    }
    int error = 0;
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) { error = errno; break; }
        if (got == 0) break;
        if (!writeAll(out, buffer, static_cast<size_t>(got))) { error = errno ? errno : EIO; break; }
    }
    const mode_t mask = umask(0);
    umask(mask);
    if (!error && fchmod(out, 0666 & ~mask) != 0) error = errno;
    if (!error && fsync(out) != 0) error = errno;
    if (close(out) != 0 && !error) error = errno;
    close(in);
    if (!error && link(temp.c_str(), to.c_str()) != 0 && errno != EEXIST) {
        // A file system without hard links: move it in, unless the name is taken.
        if (access(to.c_str(), F_OK) != 0 && rename(temp.c_str(), to.c_str()) != 0) error = errno;
    }
    unlink(temp.c_str());
    return error ? failure(what, to, error) : Failure{};
}

Failure copySamples(const std::string& samples, const std::string& folder)
{
    std::vector<std::string> names;
    if (!deckNames(samples, names) || names.empty())
        return failure("見本のデッキが見つかりません / The sample decks are missing", samples);
    for (const std::string& name : names) {
        Failure failed = copyNew(samples + "/" + name, folder + "/" + name, folder);
        if (!failed.text.empty()) return failed;
    }
    return {};
}

// The folder this launcher was started from, as the system resolved it.
std::string ownFolder()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return "";
    path[length] = '\0';
    char* slash = std::strrchr(path, '/');
    if (!slash) return "";
    *slash = '\0';
    return path;
}

}  // namespace

int main()
{
    const std::string bin = ownFolder();
    if (bin.empty()) return showFailure(failure("Zelvo を起動できません / Zelvo cannot be started",
                                                "/proc/self/exe", errno));
    const std::string program = bin + "/zelvo";
    const std::string samples =
        ZELVO_SAMPLES_FROM_BIN[0] == '/' ? ZELVO_SAMPLES_FROM_BIN : bin + "/" + ZELVO_SAMPLES_FROM_BIN;
    const std::string folder = documentsFolder(homeFolder()) + "/" + DecksFolderName;

    Failure failed = makeFolders(folder);
    if (!failed.text.empty()) return showFailure(failed);
    std::vector<std::string> decks;
    if (!deckNames(folder, decks))
        return showFailure(failure("デッキのフォルダーを読めません / The decks folder cannot be read",
                                   folder, errno));
    if (decks.empty()) {
        failed = copySamples(samples, folder);
        if (!failed.text.empty()) return showFailure(failed);
    }
    if (chdir(folder.c_str()) != 0)
        return showFailure(failure("デッキのフォルダーに入れません / The decks folder cannot be entered",
                                   folder, errno));
    execl(program.c_str(), "zelvo", static_cast<char*>(nullptr));
    return showFailure(failure("Zelvo を起動できません / Zelvo cannot be started", program, errno));
}
