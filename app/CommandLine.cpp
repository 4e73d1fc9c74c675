#include "app/CommandLine.h"

#include <cctype>

namespace Orvane::FXApplication {

namespace {

bool IsSpace(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

} // namespace

std::vector<std::string> SplitCommandLine(const std::string& text)
{
    std::vector<std::string> args;
    const size_t end = text.size();
    size_t at = 0;
    while (at < end) {
        while (at < end && IsSpace(text[at]))
            ++at;
        if (at >= end)
            break;
        if (text[at] == '"') {
            const size_t start = ++at;
            // The closing quote is the first one followed by white space or the end.
            while (at < end && !(text[at] == '"' && (at + 1 == end || IsSpace(text[at + 1]))))
                ++at;
            args.push_back(text.substr(start, at - start));
            // Past the quote and the white space after it; a quote that ends the text (or
            // a token without one) ends the splitting.
            at += 2;
        } else {
            const size_t start = at;
            while (at < end && !IsSpace(text[at]))
                ++at;
            args.push_back(text.substr(start, at - start));
            ++at;
        }
    }
    return args;
}

} // namespace Orvane::FXApplication
