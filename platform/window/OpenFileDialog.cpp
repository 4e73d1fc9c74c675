#include "platform/window/OpenFileDialog.h"

#include "Core/System/Log.h"

#include <cstring>
#include <mutex>
#include <optional>

namespace Orvane::Platform {

namespace {
constexpr const char* kModule = "Platform\\Window";

struct DialogState {
    std::mutex lock;
    std::optional<std::string> answer;
    OpenFileDialogRequest lastRequest;
    std::optional<std::string> saveAnswer;
    OpenFileDialogRequest lastSaveRequest;
};

DialogState& State()
{
    static DialogState state;
    return state;
}

OpenFileDialogRequest Describe(const OpenFileName& request)
{
    OpenFileDialogRequest seen;
    seen.m_title = request.m_title ? request.m_title : "";
    seen.m_initialDir = request.m_initialDir ? request.m_initialDir : "";
    seen.m_flags = request.m_flags;
    seen.m_maxFile = request.m_maxFile;
    seen.m_defExt = request.m_defExt ? request.m_defExt : "";
    // The filter is a list of zero-terminated texts ended by an empty one.
    for (const char* text = request.m_filter; text && *text && seen.m_filterCount < 8; text += std::strlen(text) + 1)
        seen.m_filter[seen.m_filterCount++] = text;
    return seen;
}
} // namespace

bool GetOpenFileNameA(OpenFileName* request)
{
    if (!request)
        return false;
    std::optional<std::string> answer;
    {
        std::lock_guard<std::mutex> guard(State().lock);
        State().lastRequest = Describe(*request);
        answer.swap(State().answer);
    }
    if (!answer) {
        ORV_LOG(0, kModule) << "open-file dialog \"" << (request->m_title ? request->m_title : "")
                            << "\": no dialog available, cancelled";
        return false;
    }
    if (!request->m_file || answer->size() + 1 > request->m_maxFile)
        return false;
    std::memcpy(request->m_file, answer->c_str(), answer->size() + 1);
    return true;
}

bool GetSaveFileNameA(OpenFileName* request)
{
    if (!request)
        return false;
    std::optional<std::string> answer;
    {
        std::lock_guard<std::mutex> guard(State().lock);
        State().lastSaveRequest = Describe(*request);
        answer.swap(State().saveAnswer);
    }
    if (!answer) {
        ORV_LOG(0, kModule) << "save-file dialog \"" << (request->m_title ? request->m_title : "")
                            << "\": no dialog available, cancelled";
        return false;
    }
    // A name without extension (none after the last separator) gets the default one.
    std::string path = *answer;
    const size_t separator = path.find_last_of("\\/");
    const size_t dot = path.find('.', separator == std::string::npos ? 0 : separator + 1);
    if (dot == std::string::npos && request->m_defExt && *request->m_defExt) {
        if (*request->m_defExt != '.')
            path += '.';
        path += request->m_defExt;
    }
    if (!request->m_file || path.size() + 1 > request->m_maxFile)
        return false;
    std::memcpy(request->m_file, path.c_str(), path.size() + 1);
    return true;
}

void SetSaveFileDialogAnswer(const std::string& path)
{
    std::lock_guard<std::mutex> guard(State().lock);
    State().saveAnswer = path;
}

void ClearSaveFileDialogAnswer()
{
    std::lock_guard<std::mutex> guard(State().lock);
    State().saveAnswer.reset();
}

OpenFileDialogRequest GetLastSaveFileDialogRequest()
{
    std::lock_guard<std::mutex> guard(State().lock);
    return State().lastSaveRequest;
}

void SetOpenFileDialogAnswer(const std::string& path)
{
    std::lock_guard<std::mutex> guard(State().lock);
    State().answer = path;
}

void ClearOpenFileDialogAnswer()
{
    std::lock_guard<std::mutex> guard(State().lock);
    State().answer.reset();
}

OpenFileDialogRequest GetLastOpenFileDialogRequest()
{
    std::lock_guard<std::mutex> guard(State().lock);
    return State().lastRequest;
}

} // namespace Orvane::Platform
