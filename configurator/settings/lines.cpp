// Line helpers shared by the setup reader, the header reader and the rewriter.
// The cutting helpers only write NULs into the caller's buffer and return
// pointers into it; they never allocate and never fail.
#include "settings/lines.h"

#include "settings/read_result.h"

#include <cstdlib>
#include <cstring>

char* next_parm(char* line)
{
    if (line[0] == '\0')
        return nullptr;
    char* blank = std::strchr(line, ' ');
    if (blank == nullptr)
        return line + std::strlen(line);
    *blank = '\0';
    return blank + 1;
}

void chomp(char* line)
{
    std::size_t n = std::strlen(line);
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r' || line[n - 1] == ' ')) {
        line[n - 1] = '\0';
        --n;
    }
}

char* NewString(const char* text)
{
    std::size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    if (copy == nullptr)
        throw memory_exhausted{"Out of Memory\n"};
    std::memcpy(copy, text, n);
    return copy;
}

char* xml_pre_chomp_comment(char* line)
{
    std::size_t n = std::strlen(line);
    if (line[0] == '<' && line[1] == '!') {
        line[0] = '\0';
        return n < 5 ? line + n : line + 5;
    }
    // An opener counts only where "<!" and three more characters fit.
    for (std::size_t i = 0; i + 5 <= n; ++i) {
        if (line[i] == '<' && line[i + 1] == '!') {
            line[i] = '\0';
            return line + i + 5;
        }
    }
    return line + n;
}

char marker_start(const char* line, std::size_t n)
{
    if (line[0] == '<' && line[1] == '!')
        return n > 5 ? line[5] : '\0';
    if (n < 5)
        return line[0];
    // '!' is rarer than '<' in XML, so the search looks for the '!' of an
    // opener whose '<' lies at position 0 to n-5.
    const char* last = line + n - 4;
    for (const char* bang = line + 1; bang <= last; ++bang) {
        bang = static_cast<const char*>(std::memchr(bang, '!', static_cast<std::size_t>(last + 1 - bang)));
        if (bang == nullptr)
            break;
        if (bang[-1] == '<')
            return bang + 4 < line + n ? bang[4] : line[0];
    }
    return line[0];
}

char* xml_chomp_comment(char* text)
{
    std::size_t n = std::strlen(text);
    if (n == 0)
        return text;
    if (n < 5)
        return text + n;
    if (std::strcmp(text + n - 3, "-->") == 0) {
        char* closer = text + n - 3;
        *closer = '\0';
        if (text[n - 4] == ' ')
            text[n - 4] = '\0';
        return closer;
    }
    for (std::size_t i = 0; i + 4 <= n; ++i) {
        if (std::strncmp(text + i, "-->", 3) == 0) {
            text[i] = '\0';
            text[i + 2] = '\0';
            if (i > 0 && text[i - 1] == ' ')
                text[i - 1] = '\0';
            return text + i + 3;
        }
    }
    return text + n;
}
