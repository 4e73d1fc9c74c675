#pragma once
// Message types of the network-edit protocol (the int32 at the start of each packet).
// A receiver consumes every type, and ignores those it has no handler for.

#include <cstdint>

namespace Orvane::FXBase {

enum CommsMessageType : int32_t {
    MsgProperty = 0,
    MsgNodeLinks = 1,
    MsgRequestAllProperties = 2,
    MsgNodeCreated = 3,
    MsgNodeDeleted = 4,
    MsgNodeState = 5,
    MsgNodeEnabled = 6,
    MsgRequestDocumentStatus = 7,
    MsgDocumentStatus = 8,
    MsgRequestDocument = 9,
    MsgLayerCreated = 10,
    MsgLayerRecord = 11,
    MsgResource = 12,
    MsgResourceDeleted = 13,
    MsgRequestProjectName = 14,
    MsgProjectName = 15,
    MsgFileChunk = 16,
    MsgDisconnect = 17,
    MsgReportedId = 18,
    MsgKeepAlive = 19,
    MsgTimeCommand = 20,
    MsgProfilerCapture = 21,
    MsgProfilingEnabled = 22,
    MsgLayerReset = 23,
    MsgExposedText = 24,
    MsgExposedValue = 25,
    MsgPlayStateStreaming = 26,
    MsgPlayState = 27,
};

// Change bits the handlers report through Poll.
enum CommsChangeBits : int32_t {
    kCommsNodeCreated = 0x01,
    kCommsNodeDeleted = 0x02,
    kCommsLayerChanged = 0x04,
    kCommsExposureChanged = 0x10,
    kCommsExposedValueSet = 0x20,
    kCommsPlayState = 0x40,
};

} // namespace Orvane::FXBase
