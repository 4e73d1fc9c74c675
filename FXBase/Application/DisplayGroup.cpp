#include "FXBase/Application/DisplayGroup.h"

#include "Core/System/Log.h"
#include "Core/System/Stream.h"
#include "FXBase/Application/AttributeText.h"
#include "FXBase/Application/SaveContext.h"

#include <limits>

namespace Orvane::FXBase {

namespace {
constexpr const char* kModule = "Application\\DisplayGroup";
// Main thread only, like the rest of the document model.
int32_t g_nextKey = 1;
} // namespace

DisplayGroup::DisplayGroup()
{
    m_key = g_nextKey;
    if (g_nextKey < std::numeric_limits<int32_t>::max())
        ++g_nextKey;
}

DisplayGroup::DisplayGroup(int32_t key) : DisplayGroup()
{
    SetKey(key);
}

int32_t DisplayGroup::GetNextKey()
{
    return g_nextKey;
}

void DisplayGroup::SetKey(int32_t key)
{
    m_key = key;
    if (key >= g_nextKey) {
        if (key == std::numeric_limits<int32_t>::max()) {
            ORV_LOG(1, kModule) << "display group key " << key << " leaves no next key";
            return;
        }
        g_nextKey = key + 1;
    }
}

void DisplayGroup::Accept(TreeNodeIterator* iterator)
{
    ORV_ASSERT(kModule, iterator != 0) << "invalid iterator";
    if (iterator)
        iterator->Visit(this);
}

bool DisplayGroup::Save(SaveContext* context) const
{
    if (!context) {
        ORV_FAIL(kModule) << "invalid saveCtx";
        return false;
    }
    Core::Stream* stream = context->GetStream();
    if (!stream) {
        ORV_FAIL(kModule) << "invalid scriptStream";
        return false;
    }
    stream->Printf("\t\t\t<DisplayGroup name=\"%s\" visible=\"%d\" key=\"%d\">\n", EscapeQuotes(m_name).c_str(),
                   m_visible ? 1 : 0, m_key);
    stream->Printf("\t\t\t</DisplayGroup>\n");
    return true;
}

} // namespace Orvane::FXBase
