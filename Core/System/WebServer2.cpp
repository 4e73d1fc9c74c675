#include "Core/System/WebServer2.h"

#include "Core/System/Log.h"

#include <httplib.h>
#include <netdb.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace Orvane::Core {

struct WebServerThread::Server {
    httplib::Server http;
    std::mutex mutex;
    bool stopRequested = false;
};

WebServerThread::WebServerThread(int port, WebServer2* owner)
    : m_port(port), m_owner(owner), m_server(std::make_unique<Server>())
{
}

WebServerThread::~WebServerThread() = default;

void WebServerThread::StopServer()
{
    std::lock_guard<std::mutex> guard(m_server->mutex);
    m_server->stopRequested = true;
    m_server->http.stop();
}

void WebServerThread::Run()
{
    WebServer2* owner = m_owner;
    auto handler = [owner](const httplib::Request& request, httplib::Response& response) {
        WebRequest in;
        in.path = request.path;
        // The query as it was asked for, after the decoded path.
        const size_t query = request.target.find('?');
        if (query != std::string::npos)
            in.path += request.target.substr(query);
        const WebResponse out = owner->HandleRequest(in);
        response.status = out.status;
        response.set_content(out.body, out.contentType.c_str());
    };
    m_server->http.Get(R"(.*)", handler);
    m_server->http.Post(R"(.*)", handler);

    {
        std::lock_guard<std::mutex> guard(m_server->mutex);
        if (m_server->stopRequested || m_stop.load())
            return;
        if (!m_server->http.bind_to_port(m_owner->GetBindAddress(), m_port)) {
            ORV_WARNING("System\\WebServer2") << "unable to listen on port " << m_port;
            return;
        }
    }
    m_server->http.listen_after_bind();
}

WebServer2::WebServer2() = default;

WebServer2::~WebServer2()
{
    Stop();
}

bool WebServer2::Start(int port)
{
    m_port = port;
    m_thread = new WebServerThread(port, this);
    return m_thread->Start();
}

bool WebServer2::Stop()
{
    if (!m_thread)
        return true;
    m_thread->StopServer();
    m_thread->RequestStop();
    m_thread->Join();
    delete m_thread;
    m_thread = nullptr;
    return true;
}

std::string WebServer2::GetLocalAddress()
{
    char name[256] = {};
    if (gethostname(name, sizeof(name) - 1) != 0) {
        std::printf("resolv error\n");
        return std::string();
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* result = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &result) != 0 || !result) {
        std::printf("resolv error\n");
        return std::string();
    }
    char dotted[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(result->ai_addr)->sin_addr, dotted, sizeof(dotted));
    freeaddrinfo(result);
    char text[256];
    std::snprintf(text, sizeof(text), "%s.local", dotted);
    return text;
}

WebResponse WebServer2::HandleRequest(const WebRequest& request)
{
    WebResponse response;
    response.status = 200;
    response.statusText = "OK";
    if (request.path.empty()) {
        response.contentType = "text/html; charset=UTF-8";
        response.body = "<html>nope</html>";
        return response;
    }
    const char* body = nullptr;
    size_t size = 0;
    std::string contentType;
    if (GetFile(&body, &size, &contentType, request.path)) {
        response.contentType = contentType;
        if (!body)
            size = 0;
        if (contentType == "image/png") {
            response.body.assign(body ? body : "", size);
        } else {
            // Text bodies end at their first zero byte, never beyond the size given.
            const void* zero = size ? std::memchr(body, 0, size) : nullptr;
            const size_t length = zero ? static_cast<size_t>(static_cast<const char*>(zero) - body) : size;
            response.body.assign(body ? body : "", length);
        }
        return response;
    }
    response.contentType = "application/json";
    response.body = GetJson(request.path);
    return response;
}

bool WebServer2::GetFile(const char**, size_t*, std::string*, const std::string&)
{
    return false;
}

std::string WebServer2::GetJson(const std::string&)
{
    return std::string();
}

} // namespace Orvane::Core
