// Network-edit messages: one message (its type in the first byte, the payload after it)
// dispatched to a client's handlers against a small document loaded afresh for each input.
// The client has no socket, so replies go nowhere. File chunks are left out: their handler
// writes the received file into the user's local folder.
#include "fuzz/FuzzTarget.h"

#include "FXBase/Application/CommsClient.h"
#include "FXBase/Application/CommsFields.h"
#include "FXBase/Application/CommsManager.h"
#include "FXBase/Application/CommsMessageType.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/ProjectLoad.h"
#include "fuzz/PlayerFactories.h"

#include <string>
#include <vector>

namespace CommsFuzz {

// One layer ("layer-a") with a null ("node-1", a child under it) and an image plane
// ("node-2").
const std::string& Project()
{
    static const std::string text =
        "<Orvane version=\"1\" timeBase=\"100\">\r\n"
        "<Scene name=\"Main\" id=\"1\">\r\n"
        "<Layer name=\"Stage\" guid=\"layer-a\">\r\n"
        "<Effect classId=\"7EA4164D-A7A7-4724-9179-75CDB318A845\" name=\"Null\" guid=\"node-1\" rect=\"10 20 30 40\">\r\n"
        "<Effect classId=\"7EA4164D-A7A7-4724-9179-75CDB318A845\" name=\"Inner\" guid=\"node-3\">\r\n"
        "</Effect>\r\n"
        "</Effect>\r\n"
        "<Effect classId=\"240B6939-D204-40EF-83EF-DAC9AAFE79C5\" name=\"Image Plane\" guid=\"node-2\">\r\n"
        "</Effect>\r\n"
        "</Layer>\r\n"
        "</Scene>\r\n"
        "</Orvane>\r\n";
    return text;
}

} // namespace CommsFuzz

ORVANE_FUZZ_TARGET(comms)
{
    if (size == 0 || data[0] == Orvane::FXBase::MsgFileChunk)
        return false;
    Orvane::Fuzz::UsePlayerFactories();
    Orvane::FXBase::Document document;
    if (!document.Initialise())
        return false;
    const std::string& project = CommsFuzz::Project();
    if (!Orvane::FXBase::LoadProject(&document, project.data(), project.size())) {
        Orvane::FXBase::Document::SetCurrent(nullptr);
        return false;
    }
    Orvane::FXBase::Document::SetCurrent(&document);
    bool accepted = false;
    {
        Orvane::FXBase::CommsManager manager;
        Orvane::FXBase::CommsClient client(&manager, nullptr, Orvane::FXBase::kCommsFileChunkBufferSize);
        // An exactly sized copy, so the sanitizer sees any read past the payload.
        const std::vector<uint8_t> payload(data + 1, data + size);
        accepted = client.Dispatch(data[0], payload.empty() ? nullptr : payload.data(),
                                   static_cast<uint32_t>(payload.size()));
    }
    Orvane::FXBase::Document::SetCurrent(nullptr);
    return accepted;
}
