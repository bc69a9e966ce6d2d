/* Built for Windows and run under Wine: for each file named on a line of the list, prints
 * in hex what Windows' own INI reader gives for key "Key" of section "Lomvara", with the
 * default "DEF". The list is given as the only argument. */
#include <stdio.h>
#include <string.h>
#include <windows.h>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    FILE* list = fopen(argv[1], "r");
    if (list == NULL) return 2;
    char path[MAX_PATH + 2];
    while (fgets(path, sizeof path, list) != NULL) {
        path[strcspn(path, "\r\n")] = '\0';
        /* The size a settings program would give: 2047 characters and the NUL. */
        char value[2048];
        const DWORD length = GetPrivateProfileStringA("Lomvara", "Key", "DEF", value, sizeof value, path);
        for (DWORD i = 0; i < length; ++i) printf("%02X", (unsigned char)value[i]);
        printf("\n");
    }
    fclose(list);
    return 0;
}
