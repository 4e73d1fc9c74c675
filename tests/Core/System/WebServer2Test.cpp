#include "Core/System/WebServer2.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

using namespace Orvane;

namespace {

const char kPng[] = {'\x89', 'P', 'N', 'G', '\0', 'x', 'y'};

class PageServer : public Core::WebServer2 {
protected:
    bool GetFile(const char** body, size_t* size, std::string* type, const std::string& path) override
    {
        if (path == "/img.png" || path == "/img.txt") {
            *body = kPng;
            *size = sizeof(kPng);
            *type = path == "/img.png" ? "image/png" : "text/plain";
            return true;
        }
        return false;
    }
    std::string GetJson(const std::string& path) override { return "{\"path\":\"" + path + "\"}"; }
};

int FreePort()
{
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    socklen_t len = sizeof(addr);
    getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    close(s);
    return ntohs(addr.sin_port);
}

// A minimal HTTP/1.0 GET; answers the whole response text.
std::string Get(int port, const std::string& path)
{
    for (int attempt = 0; attempt < 200; ++attempt) {
        int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
            close(s);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        const std::string request = "GET " + path + " HTTP/1.0\r\nHost: localhost\r\n\r\n";
        (void)!write(s, request.data(), request.size());
        std::string response;
        char buffer[1024];
        ssize_t n;
        while ((n = read(s, buffer, sizeof(buffer))) > 0)
            response.append(buffer, static_cast<size_t>(n));
        close(s);
        return response;
    }
    return std::string();
}

std::string Body(const std::string& response)
{
    const size_t split = response.find("\r\n\r\n");
    return split == std::string::npos ? std::string() : response.substr(split + 4);
}

TEST(WebServer2Test, ServesBodiesAndJson)
{
    PageServer server;
    // All interfaces unless told otherwise; the tests listen on the loopback address only.
    EXPECT_EQ(server.GetBindAddress(), "0.0.0.0");
    server.SetBindAddress("127.0.0.1");
    const int port = FreePort();
    ASSERT_TRUE(server.Start(port));

    const std::string png = Get(port, "/img.png");
    EXPECT_NE(png.find("image/png"), std::string::npos);
    EXPECT_EQ(Body(png), std::string(kPng, sizeof(kPng)));

    const std::string text = Get(port, "/img.txt");
    EXPECT_NE(text.find("text/plain"), std::string::npos);
    EXPECT_EQ(Body(text), std::string("\x89PNG"));

    const std::string json = Get(port, "/index.html?id=3&x=y");
    EXPECT_NE(json.find("200"), std::string::npos);
    EXPECT_NE(json.find("application/json"), std::string::npos);
    EXPECT_EQ(Body(json), "{\"path\":\"/index.html?id=3&x=y\"}");
    EXPECT_TRUE(server.Stop());
}

TEST(WebServer2Test, BaseAnswersEmptyJsonAndNope)
{
    Core::WebServer2 server;
    server.SetBindAddress("127.0.0.1");
    const int port = FreePort();
    ASSERT_TRUE(server.Start(port));
    const std::string response = Get(port, "/anything");
    EXPECT_NE(response.find("application/json"), std::string::npos);
    EXPECT_EQ(Body(response), "");

    const Core::WebResponse nope = server.HandleRequest({""});
    EXPECT_EQ(nope.status, 200);
    EXPECT_EQ(nope.contentType, "text/html; charset=UTF-8");
    EXPECT_EQ(nope.body, "<html>nope</html>");
}

TEST(WebServer2Test, StopWithoutStartOrRightAfter)
{
    Core::WebServer2 idle;
    EXPECT_TRUE(idle.Stop());
    for (int i = 0; i < 3; ++i) {
        Core::WebServer2 quick;
        quick.SetBindAddress("127.0.0.1");
        quick.Start(FreePort());
        EXPECT_TRUE(quick.Stop());
    }
}

} // namespace
