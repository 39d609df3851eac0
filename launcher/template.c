/* The launcher template the builder carries: a small 32-bit Windows program. A generated launcher is this
 * image followed by the skin, the embedded files, the enciphered trailer and an 8-byte footer; this
 * template only shows who it is and whether a builder appended launcher data to it. */
#define WIN32_LEAN_AND_MEAN
#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>

/* The footer's second word, written by the builder after everything it appends. */
#define LAUNCHER_MARKER 99999999u

static unsigned readLe32(const unsigned char *p)
{
    return (unsigned)p[0] | (unsigned)p[1] << 8 | (unsigned)p[2] << 16 | (unsigned)p[3] << 24;
}

/* Reads the last 8 bytes of this executable; returns nonzero when they are a launcher footer. */
static int readFooter(const wchar_t *path, unsigned *templateSize, LONGLONG *fileSize)
{
    unsigned char footer[8];
    DWORD got = 0;
    LARGE_INTEGER size, at;
    int found = 0;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    if (GetFileSizeEx(file, &size) && size.QuadPart >= 8) {
        at.QuadPart = size.QuadPart - 8;
        if (SetFilePointerEx(file, at, NULL, FILE_BEGIN) && ReadFile(file, footer, 8, &got, NULL) && got == 8 &&
            readLe32(footer + 4) == LAUNCHER_MARKER) {
            *templateSize = readLe32(footer);
            *fileSize = size.QuadPart;
            found = 1;
        }
    }
    CloseHandle(file);
    return found;
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR commandLine, int show)
{
    wchar_t path[MAX_PATH];
    wchar_t text[MAX_PATH + 256];
    unsigned templateSize = 0;
    LONGLONG fileSize = 0;
    (void)instance;
    (void)previous;
    (void)commandLine;
    (void)show;

    if (!GetModuleFileNameW(NULL, path, MAX_PATH))
        lstrcpyW(path, L"?");
    if (readFooter(path, &templateSize, &fileSize))
        wsprintfW(text, L"Vorn launcher\n%s\n\nTemplate: %u bytes; launcher data appended: %u KB.", path, templateSize,
                  (unsigned)((fileSize - templateSize) / 1024));
    else
        wsprintfW(text, L"Vorn launcher template\n%s\n\nNo launcher data is appended to this file.", path);

    MessageBoxW(NULL, text, L"Vorn launcher template", MB_OK | MB_ICONINFORMATION);
    return 0;
}
