#include "app/PlayerEntry.h"

#include "Core/Renderer/BaseRenderDevice.h"
#include "Core/System/Window.h"
#include "app/Client.h"
#include "app/IconResource.h"
#include "platform/window/NativeWindow.h"

#include <memory>

namespace Orvane::FXApplication {

namespace {

void SetWindowIcon(const Application& application)
{
    const Core::BaseRenderDevice* device = application.GetRenderDevice();
    if (!device || device->GetWindows().GetCount() == 0)
        return;
    const Core::Window* window = *device->GetWindows().At(0);
    IconPicture icon;
    if (window && LoadIconResource(kWindowIconResource, icon))
        Platform::SetWindowIcon(window->GetHandle(), icon.m_width, icon.m_height, icon.m_rgba.data());
}

} // namespace

int RunApplication(Application& application, const std::vector<std::string>& args)
{
    if (!application.Init(args) || !application.OpenProject() || !application.CreateRenderDevice() ||
        application.LoadDocument() == 0)
        return -1;
    SetWindowIcon(application);
    return application.Run();
}

int RunPlayer(int argc, char** argv)
{
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i)
        args.emplace_back(argv[i] ? argv[i] : "");
    // The client is destroyed on every path, a failed start-up included, so that what it
    // holds is released before the process ends.
    auto client = std::make_unique<Ryllic::Client>();
    return RunApplication(*client, args);
}

} // namespace Orvane::FXApplication
