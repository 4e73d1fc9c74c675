// Framebuffers by the views attached to them: made on first use of a target set and kept
// until one of their views is destroyed. Clears use the same cache with a single attachment.
#include "Core/System/Log.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/PipelineImpl.h"
#include "platform/gpu/View.h"

namespace Orvane::Gpu {

namespace {

void Attach(GLuint framebuffer, GLenum attachment, const ViewImpl& view)
{
    if (view.attachLayer < 0)
        glNamedFramebufferTexture(framebuffer, attachment, view.texture, view.attachLevel);
    else
        glNamedFramebufferTextureLayer(framebuffer, attachment, view.texture, view.attachLevel, view.attachLayer);
}

const char* StatusName(GLenum status)
{
    switch (status) {
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT: return "an attachment is incomplete";
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT: return "no attachment";
    case GL_FRAMEBUFFER_UNSUPPORTED: return "the formats are not supported together";
    case GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE: return "the sample counts differ";
    case GL_FRAMEBUFFER_INCOMPLETE_LAYER_TARGETS: return "layered and single-layer views are mixed";
    default: return "incomplete";
    }
}

} // namespace

const FramebufferEntry& FindFramebuffer(Device& device, RenderTargetView* const* targets, uint32_t count,
                                        DepthStencilView* depth)
{
    FramebufferKey key{};
    for (uint32_t i = 0; i < count && i < SIMULTANEOUS_RENDER_TARGET_COUNT; ++i)
        key[i] = targets[i] ? targets[i]->Impl().id : 0;
    key[SIMULTANEOUS_RENDER_TARGET_COUNT] = depth ? depth->Impl().id : 0;
    DeviceObjects& objects = device.Objects();
    auto found = objects.framebuffers.find(key);
    if (found != objects.framebuffers.end())
        return found->second;

    FramebufferEntry entry;
    glCreateFramebuffers(1, &entry.name);
    GLenum drawBuffers[SIMULTANEOUS_RENDER_TARGET_COUNT];
    bool anyColour = false;
    for (uint32_t i = 0; i < SIMULTANEOUS_RENDER_TARGET_COUNT; ++i) {
        RenderTargetView* view = i < count ? targets[i] : nullptr;
        drawBuffers[i] = view ? GL_COLOR_ATTACHMENT0 + i : GL_NONE;
        if (view) {
            Attach(entry.name, GL_COLOR_ATTACHMENT0 + i, view->Impl());
            anyColour = true;
        }
    }
    glNamedFramebufferDrawBuffers(entry.name, SIMULTANEOUS_RENDER_TARGET_COUNT, drawBuffers);
    glNamedFramebufferReadBuffer(entry.name, anyColour && targets[0] ? GL_COLOR_ATTACHMENT0 : GL_NONE);
    if (depth) {
        const bool stencil = depth->Impl().format->Has(FORMAT_FLAG_STENCIL);
        Attach(entry.name, stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT, depth->Impl());
    }
    const GLenum status = glCheckNamedFramebufferStatus(entry.name, GL_DRAW_FRAMEBUFFER);
    entry.complete = status == GL_FRAMEBUFFER_COMPLETE;
    if (!entry.complete)
        ORV_LOG(1, kGpuModule) << "OMSetRenderTargets: the bound targets cannot be drawn together ("
                               << StatusName(status) << "); draws into them are dropped";
    return objects.framebuffers.emplace(key, entry).first->second;
}

void ForgetFramebuffers(Device& device, uint64_t viewId)
{
    DeviceObjects& objects = device.Objects();
    PipelineState& pipe = device.GetImmediateContextNoRef()->Pipeline();
    for (auto it = objects.framebuffers.begin(); it != objects.framebuffers.end();) {
        bool names = false;
        for (uint64_t id : it->first)
            names = names || id == viewId;
        if (!names) {
            ++it;
            continue;
        }
        if (pipe.boundFramebuffer == it->second.name)
            pipe.boundFramebuffer = kNoBinding;
        glDeleteFramebuffers(1, &it->second.name);
        it = objects.framebuffers.erase(it);
    }
}

} // namespace Orvane::Gpu
