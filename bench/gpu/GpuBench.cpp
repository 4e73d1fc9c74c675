// 10,000 small draws, each with a changed constant buffer and a bound texture, through the
// Direct3D-11-shaped GPU layer, beside the same sequence written directly in OpenGL 4.5 on
// the same context: the CPU time of issuing the draws plus one finish per batch.
//
// Both sides draw the same triangles with the same GLSL into a 64x64 target; the pixels
// are compared before timing. The reference sets the GL state it needs at the start of a
// batch and, untimed, puts back the bindings it touched, so the layer's view of the
// context stays true.
#include "bench/common/BenchSupport.h"

#include "platform/fx/ShaderPayload.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"
#include "platform/gpu/Shader.h"
#include "platform/gpu/State.h"
#include "platform/gpu/View.h"
#include "platform/window/GLContext.h"

#include <epoxy/gl.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Orvane;

namespace {

constexpr int kDraws = 10000;
constexpr uint32_t kSize = 64;
constexpr int kTextures = 4;

const char* const kVertexBody = R"(
layout(std140, binding = 0) uniform vs_b0_Draw { vec4 place; vec4 colour; } vs_b0;
layout(location = 0) out vec4 vs_COLOR0;
void main()
{
    vec2 corner = vec2(gl_VertexID == 1 ? 1.0 : 0.0, gl_VertexID == 2 ? 1.0 : 0.0);
    gl_Position = vec4(vs_b0.place.xy + corner * vs_b0.place.z, 0.5, 1.0);
    vs_COLOR0 = vs_b0.colour;
}
)";

const char* const kPixelBody = R"(
layout(binding = 0) uniform sampler2D ps_tex0_T0;
layout(location = 0) in vec4 ps_COLOR0;
layout(location = 0) out vec4 ps_SV_Target0;
void main() { ps_SV_Target0 = ps_COLOR0 * texture(ps_tex0_T0, vec2(0.5)); }
)";

struct DrawRecord {
    float place[4];
    float colour[4];
};

std::vector<DrawRecord> MakeDraws()
{
    Bench::Random random(424242);
    std::vector<DrawRecord> draws(kDraws);
    for (DrawRecord& d : draws) {
        const float scale = 0.05f + 0.2f * static_cast<float>(random.Unit());
        d.place[0] = static_cast<float>(random.Unit()) * 2.0f - 1.0f - scale * 0.5f;
        d.place[1] = static_cast<float>(random.Unit()) * 2.0f - 1.0f - scale * 0.5f;
        d.place[2] = scale;
        d.place[3] = 0.0f;
        for (int c = 0; c < 3; ++c)
            d.colour[c] = static_cast<float>(random.Below(256)) / 255.0f;
        d.colour[3] = 1.0f;
    }
    return draws;
}

const uint8_t kTexels[kTextures][4] = {
    {255, 255, 255, 255}, {255, 128, 128, 255}, {128, 255, 128, 255}, {128, 128, 255, 255}};

// ---- The layer's side ------------------------------------------------------------------------

struct LayerSide {
    Gpu::Device* device = nullptr;
    Gpu::Context* context = nullptr;
    Gpu::Shader* vs = nullptr;
    Gpu::Shader* ps = nullptr;
    Gpu::Buffer* cb = nullptr;
    Gpu::Texture2D* textures[kTextures] = {};
    Gpu::ShaderResourceView* views[kTextures] = {};
    Gpu::SamplerState* sampler = nullptr;
    Gpu::RasterizerState* rasterizer = nullptr;
    Gpu::Texture2D* target = nullptr;
    Gpu::RenderTargetView* rtv = nullptr;

    void Create()
    {
        Bench::Check(Gpu::CreateDevice(0, &device, &context) == Gpu::S_OK, "creating the GPU device");
        Fx::ShaderPayload v;
        v.stage = Fx::ShaderStage::Vertex;
        v.entryPoint = "main";
        v.glsl = std::string("#version 450\n") + kVertexBody;
        v.outputs.push_back({"COLOR", 0, 0, Fx::ComponentType::Float32, 4, false});
        v.constantBuffers.push_back({0, 0, 32, "vs_b0_Draw"});
        Fx::ShaderPayload p;
        p.stage = Fx::ShaderStage::Pixel;
        p.entryPoint = "main";
        p.glsl = std::string("#version 450\n") + kPixelBody;
        p.inputs.push_back({"COLOR", 0, 0, Fx::ComponentType::Float32, 4, false});
        p.textures.push_back(
            {0, 0, 0, Fx::ResourceDimension::Texture2D, Fx::ComponentType::Float32, false, "ps_tex0_T0"});
        Bench::Check(device->CreateShader(v, &vs) == Gpu::S_OK && device->CreateShader(p, &ps) == Gpu::S_OK,
                     "creating the layer's shaders");

        Gpu::BufferDesc cbDesc;
        cbDesc.ByteWidth = sizeof(DrawRecord);
        cbDesc.Usage = Gpu::USAGE_DYNAMIC;
        cbDesc.BindFlags = Gpu::BIND_CONSTANT_BUFFER;
        cbDesc.CPUAccessFlags = Gpu::CPU_ACCESS_WRITE;
        Bench::Check(device->CreateBuffer(cbDesc, nullptr, &cb) == Gpu::S_OK, "creating the constant buffer");

        for (int t = 0; t < kTextures; ++t) {
            Gpu::Texture2DDesc desc;
            desc.Width = 4;
            desc.Height = 4;
            desc.Format = Gpu::FORMAT_R8G8B8A8_UNORM;
            desc.BindFlags = Gpu::BIND_SHADER_RESOURCE;
            std::vector<uint8_t> texels(4 * 4 * 4);
            for (size_t i = 0; i < texels.size(); ++i)
                texels[i] = kTexels[t][i % 4];
            Gpu::SubresourceData data;
            data.pSysMem = texels.data();
            data.SysMemPitch = 16;
            Bench::Check(device->CreateTexture2D(desc, &data, 1, &textures[t]) == Gpu::S_OK &&
                             device->CreateShaderResourceView(textures[t], nullptr, &views[t]) == Gpu::S_OK,
                         "creating the layer's textures");
        }
        Gpu::SamplerDesc samplerDesc;
        Gpu::RasterizerDesc rasterizerDesc;
        rasterizerDesc.CullMode = Gpu::CULL_NONE;
        Bench::Check(device->CreateSamplerState(&samplerDesc, &sampler) == Gpu::S_OK &&
                         device->CreateRasterizerState(&rasterizerDesc, &rasterizer) == Gpu::S_OK,
                     "creating the layer's states");

        Gpu::Texture2DDesc targetDesc;
        targetDesc.Width = kSize;
        targetDesc.Height = kSize;
        targetDesc.Format = Gpu::FORMAT_R8G8B8A8_UNORM;
        targetDesc.BindFlags = Gpu::BIND_RENDER_TARGET | Gpu::BIND_SHADER_RESOURCE;
        Bench::Check(device->CreateTexture2D(targetDesc, nullptr, 0, &target) == Gpu::S_OK &&
                         device->CreateRenderTargetView(target, nullptr, &rtv) == Gpu::S_OK,
                     "creating the layer's target");
    }

    // One batch: the bindings a frame sets once, then per draw a constant buffer update, a
    // texture binding and the draw; one finish.
    void Batch(const std::vector<DrawRecord>& draws)
    {
        const float clear[4] = {0, 0, 0, 1};
        context->OMSetRenderTargets(1, &rtv, nullptr);
        Gpu::Viewport viewport;
        viewport.Width = kSize;
        viewport.Height = kSize;
        context->RSSetViewports(1, &viewport);
        context->RSSetState(rasterizer);
        context->ClearRenderTargetView(rtv, clear);
        context->IASetInputLayout(nullptr);
        context->IASetPrimitiveTopology(Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        context->VSSetShader(vs);
        context->PSSetShader(ps);
        context->VSSetConstantBuffers(0, 1, &cb);
        context->PSSetSamplers(0, 1, &sampler);
        for (int i = 0; i < kDraws; ++i) {
            Gpu::MappedSubresource mapped;
            if (context->Map(cb, 0, Gpu::MAP_WRITE_DISCARD, 0, &mapped) != Gpu::S_OK)
                Bench::Fail("mapping the constant buffer");
            std::memcpy(mapped.pData, &draws[static_cast<size_t>(i)], sizeof(DrawRecord));
            context->Unmap(cb, 0);
            context->PSSetShaderResources(0, 1, &views[i % kTextures]);
            context->Draw(3, 0);
        }
        glFinish();
    }

    void Destroy()
    {
        Gpu::SafeRelease(rtv);
        Gpu::SafeRelease(target);
        Gpu::SafeRelease(rasterizer);
        Gpu::SafeRelease(sampler);
        for (int t = 0; t < kTextures; ++t) {
            Gpu::SafeRelease(views[t]);
            Gpu::SafeRelease(textures[t]);
        }
        Gpu::SafeRelease(cb);
        Gpu::SafeRelease(ps);
        Gpu::SafeRelease(vs);
        if (context)
            context->ClearState();
        Gpu::SafeRelease(context);
        Gpu::SafeRelease(device);
    }
};

// ---- The plain OpenGL side -------------------------------------------------------------------

GLuint CompileStage(GLenum type, const char* body)
{
    const std::string source = std::string("#version 450\n") + body;
    const char* text = source.c_str();
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    Bench::Check(ok != 0, "compiling the reference's GLSL");
    return shader;
}

struct GlSide {
    GLuint program = 0;
    GLuint vao = 0;
    GLuint ubo = 0;
    GLuint textures[kTextures] = {};
    GLuint sampler = 0;
    GLuint target = 0;
    GLuint framebuffer = 0;

    void Create()
    {
        const GLuint vs = CompileStage(GL_VERTEX_SHADER, kVertexBody);
        const GLuint fs = CompileStage(GL_FRAGMENT_SHADER, kPixelBody);
        program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glLinkProgram(program);
        GLint ok = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        Bench::Check(ok != 0, "linking the reference's program");
        glDeleteShader(vs);
        glDeleteShader(fs);

        glCreateVertexArrays(1, &vao);
        glCreateBuffers(1, &ubo);
        glNamedBufferStorage(ubo, sizeof(DrawRecord), nullptr, GL_DYNAMIC_STORAGE_BIT);
        glCreateTextures(GL_TEXTURE_2D, kTextures, textures);
        for (int t = 0; t < kTextures; ++t) {
            std::vector<uint8_t> texels(4 * 4 * 4);
            for (size_t i = 0; i < texels.size(); ++i)
                texels[i] = kTexels[t][i % 4];
            glTextureStorage2D(textures[t], 1, GL_RGBA8, 4, 4);
            glTextureSubImage2D(textures[t], 0, 0, 0, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        }
        glCreateSamplers(1, &sampler);
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glCreateTextures(GL_TEXTURE_2D, 1, &target);
        glTextureStorage2D(target, 1, GL_RGBA8, kSize, kSize);
        glCreateFramebuffers(1, &framebuffer);
        glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0, target, 0);
        Bench::Check(glCheckNamedFramebufferStatus(framebuffer, GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE,
                     "the reference's framebuffer");
    }

    void Batch(const std::vector<DrawRecord>& draws)
    {
        const float clear[4] = {0, 0, 0, 1};
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, kSize, kSize);
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_STENCIL_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_SCISSOR_TEST);
        glColorMaski(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearNamedFramebufferfv(framebuffer, GL_COLOR, 0, clear);
        glBindProgramPipeline(0);
        glUseProgram(program);
        glBindVertexArray(vao);
        glBindBufferBase(GL_UNIFORM_BUFFER, 0, ubo);
        glBindSampler(0, sampler);
        for (int i = 0; i < kDraws; ++i) {
            glNamedBufferSubData(ubo, 0, sizeof(DrawRecord), &draws[static_cast<size_t>(i)]);
            glBindTextureUnit(0, textures[i % kTextures]);
            glDrawArrays(GL_TRIANGLES, 0, 3);
        }
        glFinish();
    }

    void Destroy()
    {
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &target);
        glDeleteSamplers(1, &sampler);
        glDeleteTextures(kTextures, textures);
        glDeleteBuffers(1, &ubo);
        glDeleteVertexArrays(1, &vao);
        glDeleteProgram(program);
    }
};

// The GL bindings and switches the reference changes, saved before a batch and put back
// after it.
class SavedGlState {
public:
    SavedGlState()
    {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &m_framebuffer);
        glGetIntegerv(GL_VIEWPORT, m_viewport);
        glGetIntegerv(GL_CURRENT_PROGRAM, &m_program);
        glGetIntegerv(GL_PROGRAM_PIPELINE_BINDING, &m_pipeline);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &m_vao);
        glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, 0, &m_ubo);
        glGetInteger64i_v(GL_UNIFORM_BUFFER_START, 0, &m_uboStart);
        glGetInteger64i_v(GL_UNIFORM_BUFFER_SIZE, 0, &m_uboSize);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &m_activeTexture);
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &m_texture);
        glGetIntegerv(GL_SAMPLER_BINDING, &m_sampler);
        glActiveTexture(static_cast<GLenum>(m_activeTexture));
        for (int i = 0; i < kSwitchCount; ++i)
            m_switches[i] = glIsEnabled(kSwitches[i]);
        glGetBooleani_v(GL_COLOR_WRITEMASK, 0, m_colourMask);
    }
    ~SavedGlState()
    {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(m_framebuffer));
        glViewport(m_viewport[0], m_viewport[1], m_viewport[2], m_viewport[3]);
        glUseProgram(static_cast<GLuint>(m_program));
        glBindProgramPipeline(static_cast<GLuint>(m_pipeline));
        glBindVertexArray(static_cast<GLuint>(m_vao));
        if (m_uboSize > 0)
            glBindBufferRange(GL_UNIFORM_BUFFER, 0, static_cast<GLuint>(m_ubo), m_uboStart, m_uboSize);
        else
            glBindBufferBase(GL_UNIFORM_BUFFER, 0, static_cast<GLuint>(m_ubo));
        glBindTextureUnit(0, static_cast<GLuint>(m_texture));
        glBindSampler(0, static_cast<GLuint>(m_sampler));
        for (int i = 0; i < kSwitchCount; ++i)
            m_switches[i] ? glEnable(kSwitches[i]) : glDisable(kSwitches[i]);
        glColorMaski(0, m_colourMask[0], m_colourMask[1], m_colourMask[2], m_colourMask[3]);
    }
    SavedGlState(const SavedGlState&) = delete;
    SavedGlState& operator=(const SavedGlState&) = delete;

private:
    static constexpr int kSwitchCount = 5;
    static constexpr GLenum kSwitches[kSwitchCount] = {GL_BLEND, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_CULL_FACE,
                                                      GL_SCISSOR_TEST};
    GLint m_framebuffer = 0, m_viewport[4] = {}, m_program = 0, m_pipeline = 0, m_vao = 0, m_ubo = 0;
    GLint64 m_uboStart = 0, m_uboSize = 0;
    GLint m_activeTexture = 0, m_texture = 0, m_sampler = 0;
    GLboolean m_switches[kSwitchCount] = {}, m_colourMask[4] = {};
};

std::vector<uint8_t> ReadTexture(GLuint texture)
{
    std::vector<uint8_t> pixels(kSize * kSize * 4);
    glGetTextureImage(texture, 0, GL_RGBA, GL_UNSIGNED_BYTE, static_cast<GLsizei>(pixels.size()), pixels.data());
    return pixels;
}

LayerSide g_layer;
GlSide g_gl;
std::vector<DrawRecord> g_draws;

void Verify()
{
    g_layer.Batch(g_draws);
    const std::vector<uint8_t> ours = ReadTexture(g_layer.target->GetGLName());
    {
        SavedGlState saved;
        g_gl.Batch(g_draws);
    }
    const std::vector<uint8_t> theirs = ReadTexture(g_gl.target);
    size_t lit = 0;
    for (size_t i = 0; i < ours.size(); i += 4)
        lit += ours[i] != 0 || ours[i + 1] != 0 || ours[i + 2] != 0;
    Bench::Check(lit > ours.size() / 8, "the layer's draws left the target nearly empty");
    size_t differ = 0;
    for (size_t i = 0; i < ours.size(); ++i)
        differ += ours[i] != theirs[i];
    Bench::Check(differ == 0, "the layer's pixels differ from the reference's in " + std::to_string(differ) + " bytes");
    Bench::Check(glGetError() == GL_NO_ERROR, "GL reported an error");
}

void BM_Layer(benchmark::State& state)
{
    for (auto _ : state)
        g_layer.Batch(g_draws);
    state.SetItemsProcessed(state.iterations() * kDraws);
    state.SetLabel("goal: time<=1.2");
}

void BM_Gl(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        {
            SavedGlState saved;
            state.ResumeTiming();
            g_gl.Batch(g_draws);
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kDraws);
}

} // namespace

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    g_draws = MakeDraws();
    g_layer.Create();
    g_gl.Create();
    Verify();

    benchmark::RegisterBenchmark("gpu/10000-draws/ours", BM_Layer)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("gpu/10000-draws/ref", BM_Gl)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    g_gl.Destroy();
    g_layer.Destroy();
    Platform::GLContext::Destroy();
    return 0;
}
