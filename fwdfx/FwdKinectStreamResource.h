#pragma once
// Recorded Kinect streams as project resources: the depth stream (".kinect") that the
// "Depth Camera / Kinect Source" node plays, and the skeleton stream (".kskel") that the
// skeleton node of the recording's camera plays. A file that does not load leaves the
// resource without a stream (not loaded); the project keeps it.

#include "FXBase/Resource/Resource.h"

#include <cstdint>
#include <string>

namespace Orvane::Fwd {
class KinectSkeletonStream;
class KinectStream;
} // namespace Orvane::Fwd

namespace Orvane::FwdFX {

class FwdKinectStreamResource : public FXBase::Resource {
public:
    static constexpr const char* kTypeId = "AFAB48FF-8147-47cf-83B1-CA51E576E015";
    // The "Depth Camera / Kinect Source" node.
    static constexpr const char* kSourceNodeClassId = "E3C168EF-0548-450D-BF2E-1E975B6E143F";

    explicit FwdKinectStreamResource(FXBase::ResourceImporter* importer) : FXBase::Resource(importer) {}

    const char* GetTypeId() const override { return kTypeId; }
    std::string GetName() const override;
    std::string GetTypeName() const override { return "Kinect Stream "; }
    // The camera ("KINECT 2: ") and the frame count ("900 Frames"); empty without a stream.
    std::string GetInfo() const override;
    std::string GetNodeClassId() const override { return kSourceNodeClassId; }
    void ApplyToNode(FXBase::Node* node) override;
    bool IsLoaded() const override { return m_stream != nullptr; }

    // Stores the path and opens the stream. Offline, the file is taken from the disk (the
    // project archive is set aside for this load) and streamed from there. False, without
    // a stream, when it does not open.
    bool Load(const std::string& path, bool offline);

    const std::string& GetPath() const { return m_path; }
    Fwd::KinectStream* GetStream() const { return m_stream; }

protected:
    ~FwdKinectStreamResource() override;

private:
    std::string m_path;
    Fwd::KinectStream* m_stream = nullptr;
};

class FwdKinectSkeletonStreamResource : public FXBase::Resource {
public:
    static constexpr const char* kTypeId = "8BF67612-9E9B-4D13-8400-BACF763B75E4";
    static constexpr const char* kKinect1SkeletonNodeClassId = "FABF0440-FA89-49c4-96BD-A330C68BD6A1";
    static constexpr const char* kKinect2SkeletonNodeClassId = "86C74C63-8DB2-41E3-A856-90F87F47C4B5";
    static constexpr const char* kKinect4SkeletonNodeClassId = "40678759-48C3-4C5D-B791-EA8FE11D5D05";

    explicit FwdKinectSkeletonStreamResource(FXBase::ResourceImporter* importer) : FXBase::Resource(importer) {}

    const char* GetTypeId() const override { return kTypeId; }
    std::string GetName() const override;
    std::string GetTypeName() const override { return "Kinect Skeleton Stream "; }
    std::string GetInfo() const override;
    // The skeleton node of the recording's camera; the Kinect source node without a stream
    // or for another camera.
    std::string GetNodeClassId() const override;
    void ApplyToNode(FXBase::Node* node) override;
    bool IsLoaded() const override { return m_stream != nullptr; }

    bool Load(const std::string& path, bool offline);

    const std::string& GetPath() const { return m_path; }
    Fwd::KinectSkeletonStream* GetStream() const { return m_stream; }

protected:
    ~FwdKinectSkeletonStreamResource() override;

private:
    std::string m_path;
    Fwd::KinectSkeletonStream* m_stream = nullptr;
};

} // namespace Orvane::FwdFX
