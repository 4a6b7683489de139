// The platform seam on Windows: wide-character file calls, the Known Folders, the session's end and child
// processes.
#include "platform.h"

#define WIN32_LEAN_AND_MEAN
#include <allegro.h>
#include <winalleg.h> // windows.h as the library includes it, and its window hooks

#include <fcntl.h>
#include <io.h>
#include <knownfolders.h>
#include <process.h>
#include <shellapi.h>
#include <shlobj.h>
#include <sys/stat.h>
#include <wchar.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace
{

// ---- UTF-8 and UTF-16 ----

std::wstring _wide(const std::string &text)
{
    if (text.empty())
        return std::wstring();
    int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &wide[0], length);
    return wide;
}

std::string _narrow(const wchar_t *text)
{
    int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1)
        return "";
    std::string narrow(static_cast<size_t>(length - 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, &narrow[0], length, nullptr, nullptr);
    return narrow;
}

// A system path as the game writes paths: '/' between folders, none at the end.
std::string _game_path(const wchar_t *path)
{
    std::string narrow = _narrow(path);
    for (char &c : narrow)
        if (c == '\\')
            c = '/';
    while (narrow.size() > 3 && narrow.back() == '/')
        narrow.pop_back();
    return narrow;
}

// A Win32 error as the errno value the game's lines name.
int _errno_of(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return ENOENT;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
        return EEXIST;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    case ERROR_NOT_SAME_DEVICE:
        return EXDEV;
    case ERROR_DIR_NOT_EMPTY:
        return ENOTEMPTY;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    default:
        return EIO;
    }
}

std::string _known_folder(REFKNOWNFOLDERID id)
{
    PWSTR path = nullptr;
    std::string folder;
    if (SHGetKnownFolderPath(id, KF_FLAG_CREATE, nullptr, &path) == S_OK)
        folder = _game_path(path);
    CoTaskMemFree(path);
    return folder;
}

// Six random letters and digits in place of name's "XXXXXX" before its
// last suffix_length characters.
bool _fill_template(std::string *name, int suffix_length)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    static unsigned counter = 0;
    size_t end = name->size() - static_cast<size_t>(suffix_length);
    if (end < 6 || name->compare(end - 6, 6, "XXXXXX") != 0)
        return false;
    unsigned value = GetTickCount() ^ (GetCurrentProcessId() << 12) ^ (++counter * 2654435761u);
    for (size_t i = end - 6; i < end; i++) {
        value = value * 1103515245u + 12345u;
        (*name)[i] = letters[(value >> 16) % 36];
    }
    return true;
}

// ---- Ending ----

enum { END_CTRL_C = 1, END_CTRL_BREAK, END_SESSION, END_CLOSE };

constexpr int ANSWER_MS = 900;  // from a request to the end at once, when the program has not ended
constexpr int LAST_WORDS = 160; // bytes of the lines an end at once leaves, per request
constexpr int END_KINDS = 4;    // END_CTRL_C .. END_CLOSE

std::atomic<int> caught{0};             // the first request to end, 0 for none
std::atomic<long long> caught_ms{0};    // when it came (GetTickCount64)
std::atomic<long long> watched_ms{0};   // when the watch began to look
std::atomic<bool> ending{false};        // the program's own shutdown has begun (platform_ending)
HANDLE end_done = nullptr;              // set by platform_end_done: the session may end
char last_words[END_KINDS][LAST_WORDS]; // platform_last_words' lines for each kind
FILE **last_words_log = nullptr;        // the log they go to; null: stderr

// The end at once: the last lines written (unless the shutdown wrote them)
// and the process ended there.
[[noreturn]] void _end_at_once(void)
{
    if (!ending.exchange(true)) {
        int kind = caught;
        FILE *out = last_words_log ? *last_words_log : stderr;
        if (out && kind >= 1 && kind <= END_KINDS) {
            fputs(last_words[kind - 1], out);
            fflush(out);
        }
    }
    TerminateProcess(GetCurrentProcess(), 0);
    for (;;)
        Sleep(INFINITE);
}

// The first request is noted; a second one ends the program at once.
void _note(int request)
{
    int none = 0;
    caught_ms = static_cast<long long>(GetTickCount64());
    if (!caught.compare_exchange_strong(none, request))
        _end_at_once();
}

// A console's Ctrl+C, Ctrl+Break or its closing (the program started from one).
BOOL WINAPI _console_end(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
        _note(END_CTRL_C);
        return TRUE;
    case CTRL_BREAK_EVENT:
        _note(END_CTRL_BREAK);
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        _note(END_CLOSE);
        if (end_done)
            WaitForSingleObject(end_done, 4000);
        return TRUE;
    default:
        return FALSE;
    }
}

// Waits for event up to ms on the library's window thread, handling its
// messages meanwhile: the game's own thread still talks to the window
// (drawing, its shutdown) while it ends.
void _wait_pumping(HANDLE event, DWORD ms)
{
    if (!event)
        return;
    ULONGLONG until = GetTickCount64() + ms;
    for (;;) {
        ULONGLONG now = GetTickCount64();
        if (now >= until)
            return;
        DWORD woke =
            MsgWaitForMultipleObjects(1, &event, FALSE, static_cast<DWORD>(until - now), QS_ALLINPUT);
        if (woke != WAIT_OBJECT_0 + 1)
            return; // the event, the time up or a failure
        MSG queued;
        while (PeekMessageW(&queued, nullptr, 0, 0, PM_REMOVE)) {
            if (queued.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(queued.wParam)); // for the library's own loop
                return;
            }
            TranslateMessage(&queued);
            DispatchMessageW(&queued);
        }
    }
}

// The library's window, before its own handling: the user logging off or
// shutting down. The session ends once WM_ENDSESSION returns, so it waits
// (on the library's window thread, which the game's shutdown does not
// need until allegro_exit) until the game has saved its demo and logged
// its last lines.
int _window_message(HWND, UINT message, WPARAM wparam, LPARAM, int *retval)
{
    if (message == WM_QUERYENDSESSION) {
        *retval = TRUE;
        return 0;
    }
    if (message == WM_ENDSESSION) {
        if (wparam) {
            _note(END_SESSION);
            _wait_pumping(end_done, 10000);
        }
        *retval = 0;
        return 0;
    }
    return 1; // the library's own handling
}

// ---- Probes ----

// The private argument a probe's program is started with, and the file of its bytes.
constexpr const wchar_t *PROBE_ARGUMENT = L"--snowgame-module-probe";

struct PROBE_CHILD {
    HANDLE process; // null: a free entry
    HANDLE thread;  // its first thread, suspended while held
    std::wstring bytes_file;
};
constexpr int PROBE_MAX = 32;
PROBE_CHILD probes[PROBE_MAX];
HANDLE probe_job = nullptr; // every probe in it: they end when the game does

PROBE_CHILD *_probe(long id)
{
    return id >= 1 && id <= PROBE_MAX && probes[id - 1].process ? &probes[id - 1] : nullptr;
}

void _probe_forget(PROBE_CHILD *child)
{
    if (child->thread)
        CloseHandle(child->thread);
    CloseHandle(child->process);
    DeleteFileW(child->bytes_file.c_str());
    *child = PROBE_CHILD();
}

// The job that ends every probe when the game's last handle to it goes.
HANDLE _probe_job(void)
{
    if (probe_job)
        return probe_job;
    probe_job = CreateJobObjectW(nullptr, nullptr);
    if (probe_job) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits;
        memset(&limits, 0, sizeof limits);
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        SetInformationJobObject(probe_job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    }
    return probe_job;
}

// A command line's argument, quoted as the C runtime reads it back.
std::wstring _quoted(const std::wstring &argument)
{
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            backslashes++;
            continue;
        }
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

std::wstring _own_program(void)
{
    std::wstring path(32768, L'\0');
    DWORD length = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
    path.resize(length);
    return path;
}

// A probe's own end after limit_ms and a little more, should the game no
// longer be there to end it.
unsigned __stdcall _probe_deadline(void *limit_ms)
{
    Sleep(static_cast<DWORD>(reinterpret_cast<intptr_t>(limit_ms)) + 2000);
    TerminateProcess(GetCurrentProcess(), 3);
    return 0;
}

// EnumWindows' look at one window: the one of the process wanted is asked to close.
BOOL CALLBACK _close_window_of(HWND window, LPARAM wanted)
{
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == static_cast<DWORD>(wanted))
        PostMessageW(window, WM_CLOSE, 0, 0);
    return TRUE;
}

} // namespace

// ---- The player's folders ----

std::string platform_state_home(void)
{
    return _known_folder(FOLDERID_LocalAppData);
}

std::string platform_data_home(void)
{
    return _known_folder(FOLDERID_LocalAppData);
}

std::string platform_pictures_folder(void)
{
    return _known_folder(FOLDERID_Pictures);
}

std::string platform_temp_folder(void)
{
    wchar_t path[MAX_PATH + 2];
    DWORD length = GetTempPathW(MAX_PATH + 2, path);
    return length > 0 && length <= MAX_PATH + 1 ? _game_path(path) : ".";
}

// ---- Files and folders ----

int platform_file_kind(const std::string &path, bool)
{
    DWORD attributes = GetFileAttributesW(_wide(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return PLATFORM_MISSING;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return PLATFORM_FOLDER;
    return attributes & FILE_ATTRIBUTE_DEVICE ? PLATFORM_OTHER : PLATFORM_FILE;
}

FILE *platform_fopen(const std::string &path, const char *mode)
{
    std::wstring wide_mode;
    for (const char *c = mode; *c; c++)
        if (*c != 'b' && *c != 't')
            wide_mode += static_cast<wchar_t>(*c);
    wide_mode += L'b';
    return _wfopen(_wide(path).c_str(), wide_mode.c_str());
}

FILE *platform_open_regular(const std::string &path, const char **kind)
{
    *kind = nullptr;
    std::wstring wide = _wide(path);
    DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        *kind = "a folder";
        errno = EINVAL;
        return nullptr;
    }
    // A pipe or a device (CON, NUL, COM1) opens without waiting; it is
    // told apart by the opened handle's type.
    FILE *in = _wfopen(wide.c_str(), L"rb");
    if (!in)
        return nullptr;
    DWORD type = GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(in))));
    if (type != FILE_TYPE_DISK) {
        fclose(in);
        *kind = type == FILE_TYPE_PIPE   ? "a FIFO"
                : type == FILE_TYPE_CHAR ? "a device"
                                         : "not a regular file";
        errno = EINVAL;
        return nullptr;
    }
    return in;
}

FILE *platform_open_log(const std::string &path)
{
    return _wfopen(_wide(path).c_str(), L"wb");
}

int platform_remove(const std::string &path)
{
    return DeleteFileW(_wide(path).c_str()) ? 0 : _errno_of(GetLastError());
}

int platform_remove_folder(const std::string &path)
{
    return RemoveDirectoryW(_wide(path).c_str()) ? 0 : _errno_of(GetLastError());
}

int platform_make_folder(const std::string &path)
{
    if (CreateDirectoryW(_wide(path).c_str(), nullptr))
        return 0;
    DWORD error = GetLastError();
    return error == ERROR_ALREADY_EXISTS ? 0 : _errno_of(error);
}

int platform_make_folders(const std::string &folder)
{
    for (size_t at = folder.find('/', 1);; at = folder.find('/', at + 1)) {
        std::string part = folder.substr(0, at);
        // A drive ("C:") or a folder there already is left as it is.
        if (platform_file_kind(part) != PLATFORM_FOLDER) {
            int error = platform_make_folder(part);
            if (error)
                return error;
        }
        if (at == std::string::npos)
            return 0;
    }
}

bool platform_list_folder(const std::string &folder, std::vector<std::string> *names)
{
    names->clear();
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(_wide(folder + "/*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND; // an empty drive's root
    do {
        std::string name = _narrow(found.cFileName);
        if (name != "." && name != "..")
            names->push_back(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return true;
}

int platform_make_temporary_folder(std::string *name)
{
    std::string pattern = *name;
    for (int tries = 0; tries < 100; tries++) {
        *name = pattern;
        if (!_fill_template(name, 0))
            return EINVAL;
        if (CreateDirectoryW(_wide(*name).c_str(), nullptr))
            return 0;
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            return _errno_of(GetLastError());
    }
    return EEXIST;
}

int platform_resolve(const std::string &path, std::string *real)
{
    // The file itself opened (a folder too), and the system asked where it is.
    HANDLE file = CreateFileW(_wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return _errno_of(GetLastError());
    std::wstring final_path(32768, L'\0');
    DWORD length =
        GetFinalPathNameByHandleW(file, &final_path[0], 32768, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    DWORD error = GetLastError();
    CloseHandle(file);
    if (length == 0 || length >= 32768)
        return _errno_of(error);
    final_path.resize(length);
    if (final_path.compare(0, 8, L"\\\\?\\UNC\\") == 0)
        final_path = L"\\\\" + final_path.substr(8); // a network share
    else if (final_path.compare(0, 4, L"\\\\?\\") == 0)
        final_path = final_path.substr(4);
    *real = _game_path(final_path.c_str());
    return 0;
}

std::string platform_program_name(const char *argv0)
{
    std::string name = argv0;
    size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
        name = name.substr(slash + 1);
    if (name.size() > 4 && _stricmp(name.c_str() + name.size() - 4, ".exe") == 0)
        name.resize(name.size() - 4);
    return name;
}

std::string platform_program_path(const char *argv0)
{
    std::wstring own = _own_program();
    return own.empty() ? std::string(argv0 ? argv0 : "") : _game_path(own.c_str());
}

void platform_line_buffered(FILE *out)
{
    setvbuf(out, nullptr, _IONBF, 0);
}

FILE *platform_scratch_stream(void)
{
    std::string name = platform_temp_folder() + "/snowgame-XXXXXX";
    for (int tries = 0; tries < 100; tries++) {
        std::string attempt = name;
        if (!_fill_template(&attempt, 0))
            return nullptr;
        // D: removed when closed; x: never an existing file.
        if (FILE *stream = _wfopen(_wide(attempt).c_str(), L"w+bD"))
            return stream;
    }
    return nullptr;
}

// ---- Replacing a file safely ----

int platform_open_temporary(std::string *name, int suffix_length, const std::string &, FILE **out)
{
    std::string pattern = *name;
    for (int tries = 0; tries < 100; tries++) {
        *name = pattern;
        if (!_fill_template(name, suffix_length))
            return EINVAL;
        int fd =
            _wopen(_wide(*name).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return errno;
        }
        *out = _fdopen(fd, "wb");
        if (*out)
            return 0;
        int error = errno ? errno : EIO;
        _close(fd);
        DeleteFileW(_wide(*name).c_str());
        return error;
    }
    return EEXIST;
}

int platform_flush(FILE *out)
{
    if (fflush(out) != 0)
        return errno ? errno : EIO;
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(out)));
    return handle != INVALID_HANDLE_VALUE && FlushFileBuffers(handle) ? 0 : _errno_of(GetLastError());
}

int platform_replace(const std::string &from, const std::string &to)
{
    if (MoveFileExW(_wide(from).c_str(), _wide(to).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    return _errno_of(GetLastError());
}

int platform_rename_new(const std::string &from, const std::string &to)
{
    // Without MOVEFILE_REPLACE_EXISTING a name that is taken is refused.
    if (MoveFileExW(_wide(from).c_str(), _wide(to).c_str(), MOVEFILE_WRITE_THROUGH))
        return 0;
    return _errno_of(GetLastError());
}

// ---- Ending cleanly ----

void platform_catch_end(void)
{
    if (!end_done)
        end_done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(_console_end, TRUE);
}

void platform_last_words(const char *format, FILE **log)
{
    for (int kind = 1; kind <= END_KINDS; kind++)
        snprintf(last_words[kind - 1], LAST_WORDS, format, platform_end_name(kind));
    last_words_log = log;
}

void platform_ending(void)
{
    ending = true;
}

void platform_watch_begin(void)
{
    watched_ms = static_cast<long long>(GetTickCount64());
}

void platform_watch(void (*leave)(void))
{
    if (!caught)
        return;
    long long since = caught_ms > watched_ms ? caught_ms.load() : watched_ms.load();
    if (static_cast<long long>(GetTickCount64()) - since >= ANSWER_MS)
        _end_at_once();
    if (!ending && leave)
        leave();
}

int platform_library_init(void)
{
    win_set_msg_pre_proc(_window_message);
    return allegro_init();
}

int platform_end_asked(void)
{
    return caught;
}

const char *platform_end_name(int request)
{
    switch (request) {
    case END_CTRL_C:
        return "Ctrl+C";
    case END_CTRL_BREAK:
        return "Ctrl+Break";
    case END_SESSION:
        return "the session's end";
    case END_CLOSE:
        return "the console's closing";
    default:
        return "";
    }
}

void platform_end_done(void)
{
    if (end_done)
        SetEvent(end_done);
}

void platform_on_display_lost(const char *, int, FILE **) {}

// ---- The module guard's child process ----

long platform_probe_start(const std::vector<char> &bytes, bool held, int limit_ms, PLATFORM_PROBE)
{
    long id = 0;
    for (int i = 0; i < PROBE_MAX && !id; i++)
        if (!probes[i].process)
            id = i + 1;
    if (!id)
        return -1;
    // The bytes go to the child in a file of their own.
    std::string name = platform_temp_folder() + "/snowgame-module-XXXXXX";
    FILE *out = nullptr;
    if (platform_open_temporary(&name, 0, "", &out) != 0)
        return -1;
    bool written = bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    written = fclose(out) == 0 && written;
    std::wstring bytes_file = _wide(name);
    if (!written) {
        DeleteFileW(bytes_file.c_str());
        return -1;
    }
    std::wstring program = _own_program();
    std::wstring line = _quoted(program) + L" " + PROBE_ARGUMENT + L" " + _quoted(bytes_file) + L" " +
                        std::to_wstring(limit_ms);
    STARTUPINFOW startup;
    memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started;
    DWORD flags = CREATE_SUSPENDED | CREATE_NO_WINDOW;
    if (!CreateProcessW(program.c_str(), &line[0], nullptr, nullptr, FALSE, flags, nullptr, nullptr, &startup,
                        &started)) {
        DeleteFileW(bytes_file.c_str());
        return -1;
    }
    if (HANDLE job = _probe_job())
        AssignProcessToJobObject(job, started.hProcess);
    probes[id - 1] = {started.hProcess, started.hThread, bytes_file};
    if (!held)
        platform_probe_release(id);
    return id;
}

void platform_probe_release(long id)
{
    PROBE_CHILD *child = _probe(id);
    if (!child || !child->thread)
        return;
    ResumeThread(child->thread);
    CloseHandle(child->thread);
    child->thread = nullptr;
}

int platform_probe_wait(long id, int wait_ms, int *status)
{
    PROBE_CHILD *child = _probe(id);
    if (!child) {
        *status = -1;
        return 1;
    }
    if (WaitForSingleObject(child->process, static_cast<DWORD>(wait_ms > 0 ? wait_ms : 0)) != WAIT_OBJECT_0)
        return 0;
    DWORD code = 0;
    GetExitCodeProcess(child->process, &code);
    // A crash ends with an exception's code, far above any status of ours.
    *status = code <= 255 ? static_cast<int>(code) : -1;
    _probe_forget(child);
    return 1;
}

void platform_probe_kill(long id)
{
    PROBE_CHILD *child = _probe(id);
    if (!child)
        return;
    TerminateProcess(child->process, 9);
    WaitForSingleObject(child->process, INFINITE);
    _probe_forget(child);
}

void platform_probe_main(int, char **, PLATFORM_PROBE probe)
{
    int count = 0;
    wchar_t **arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments || count != 4 || wcscmp(arguments[1], PROBE_ARGUMENT) != 0) {
        LocalFree(arguments);
        return;
    }
    intptr_t limit_ms = _wtoi(arguments[3]);
    HANDLE deadline = reinterpret_cast<HANDLE>(
        _beginthreadex(nullptr, 0, _probe_deadline, reinterpret_cast<void *>(limit_ms), 0, nullptr));
    if (deadline)
        CloseHandle(deadline);
    // No message box of the C runtime or the system on a crash: the game
    // reads the crash from the exit code.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    std::vector<char> bytes;
    FILE *in = _wfopen(arguments[2], L"rb");
    if (!in)
        ExitProcess(1);
    char chunk[65536];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, in)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    fclose(in);
    DeleteFileW(arguments[2]); // read: the game need not be there to remove it
    LocalFree(arguments);
    // Leaves at once, as the POSIX child's _exit: no handler of the game's runs here.
    int status = probe(bytes);
    fflush(nullptr);
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
}

bool platform_scratch_enter(std::string *folder)
{
    *folder = platform_temp_folder() + "/snowgame-probe-XXXXXX";
    return platform_make_temporary_folder(folder) == 0 && _wchdir(_wide(*folder).c_str()) == 0;
}

bool platform_scratch_leave(const std::string &folder)
{
    std::wstring temp = _wide(platform_temp_folder());
    _wchdir(temp.c_str()); // a folder in use cannot be removed
    if (RemoveDirectoryW(_wide(folder).c_str()))
        return true;
    std::vector<std::string> names;
    platform_list_folder(folder, &names);
    for (const std::string &name : names)
        DeleteFileW(_wide(folder + "/" + name).c_str());
    RemoveDirectoryW(_wide(folder).c_str());
    return false;
}

long platform_milliseconds(void)
{
    return static_cast<long>(GetTickCount64());
}

// ---- Other programs ----

bool platform_run_program(const std::vector<std::string> &args, const char *dir, int *status,
                          std::string *ending, std::string *why)
{
    std::wstring program = _wide(args[0]);
    if (program.size() < 4 || _wcsicmp(program.c_str() + program.size() - 4, L".exe") != 0)
        program += L".exe";
    std::wstring line = _quoted(program);
    for (size_t i = 1; i < args.size(); i++)
        line += L" " + _quoted(_wide(args[i]));
    std::wstring folder = dir ? _wide(dir) : std::wstring();
    if (dir && program.size() > 1 && program[0] == L'.' && (program[1] == L'/' || program[1] == L'\\'))
        program =
            folder + L"/" + program.substr(2); // CreateProcess looks for the program from here, not from dir
    // This environment with the records off, for the child only.
    SetEnvironmentVariableW(L"SNOWGAME_RECORDS", L"off");
    STARTUPINFOW startup;
    memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started;
    BOOL made = CreateProcessW(program.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr,
                               dir ? folder.c_str() : nullptr, &startup, &started);
    DWORD error = GetLastError();
    SetEnvironmentVariableW(L"SNOWGAME_RECORDS", nullptr);
    if (!made) {
        *why = strerror(_errno_of(error));
        return false;
    }
    CloseHandle(started.hThread);
    // A request to end this program ends the other too (its window is asked to close).
    bool passed_on = false;
    while (WaitForSingleObject(started.hProcess, 10) == WAIT_TIMEOUT) {
        if (caught && !passed_on) {
            EnumWindows(reinterpret_cast<WNDENUMPROC>(reinterpret_cast<void (*)(void)>(_close_window_of)),
                        static_cast<LPARAM>(started.dwProcessId));
            passed_on = true;
        }
    }
    DWORD code = 0;
    GetExitCodeProcess(started.hProcess, &code);
    CloseHandle(started.hProcess);
    *status = code <= 255 ? static_cast<int>(code) : -1;
    *ending = "exited with status " + std::to_string(code);
    return true;
}

void *platform_library_function(const char *, const char *)
{
    return nullptr;
}

// ---- The display and the sound ----

void platform_window_icon(char **) {}

void platform_name_window(const char *) {}

void platform_take_input(void) {}

void platform_send_frame(void) {}

void platform_settle_display(void) {}

bool platform_keys_held(const int *scancodes, int count, bool *held)
{
    // The keys the display's requests use, as the system names them.
    static const struct {
        int scancode;
        int virtual_key;
    } keys[] = {{KEY_F11, VK_F11}, {KEY_F12, VK_F12}, {KEY_ENTER, VK_RETURN}, {KEY_ENTER_PAD, VK_RETURN}};
    for (int i = 0; i < count; i++) {
        int virtual_key = 0;
        for (const auto &k : keys)
            if (k.scancode == scancodes[i])
                virtual_key = k.virtual_key;
        if (!virtual_key)
            return false;
        held[i] = (GetAsyncKeyState(virtual_key) & 0x8000) != 0;
    }
    return true;
}

bool platform_library_reads_names(void)
{
    return false;
}

int platform_install_sound(int card, bool *silent)
{
    // Here the library refuses to start without a device, where on Linux
    // it picks none: the game then goes on without sound, as there.
    int result = install_sound(card, MIDI_NONE, nullptr);
    *silent = result == 0 && card == DIGI_AUTODETECT && digi_card == DIGI_NONE;
    if (result != 0 && card == DIGI_AUTODETECT) {
        result = install_sound(DIGI_NONE, MIDI_NONE, nullptr);
        *silent = result == 0;
    }
    return result;
}
