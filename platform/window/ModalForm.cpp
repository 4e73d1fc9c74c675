#include "platform/window/ModalForm.h"

#include "Core/System/Log.h"
#include "platform/font/GlyphRasterizer.h"
#include "platform/window/GLContext.h"
#include "platform/window/WindowMessages.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <deque>
#include <memory>

namespace Orvane::Platform {

namespace {

constexpr const char* kModule = "Platform\\ModalForm";

// The character cell of an 8-point dialog font at 96 dots per inch. Dialog units follow
// the face actually drawn, as dialogs do: a quarter of its average character width across
// and an eighth of its cell height down, so a wider fallback face widens the form instead
// of overflowing its controls.
constexpr int32_t kFontCellHeight = 13;
constexpr int32_t kDefaultBaseUnitX = 6;
// Height of a drop-down list's closed box, in dialog units.
constexpr int32_t kClosedListHeight = 12;
constexpr int32_t kCheckSize = 13;
constexpr int32_t kCancelId = 2;

// Input queued for the form: a key press, or a left click at a point in dialog units.
struct QueuedInput {
    bool click = false;
    uint32_t key = 0;
    int32_t x = 0;
    int32_t y = 0;
};

std::deque<QueuedInput>& QueuedInputs()
{
    static std::deque<QueuedInput> inputs;
    return inputs;
}

struct Colour {
    uint8_t r, g, b;
};
constexpr Colour kFace{240, 240, 240};
constexpr Colour kWhite{255, 255, 255};
constexpr Colour kText{0, 0, 0};
constexpr Colour kGreyText{160, 160, 160};
constexpr Colour kFormBorder{122, 122, 122};
constexpr Colour kGroupLine{200, 200, 200};
constexpr Colour kButtonFace{225, 225, 225};
constexpr Colour kHighlight{0, 120, 215};

bool Contains(const Rect& rect, int32_t x, int32_t y)
{
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

// The glyphs of the dialog font as textures, made on first use.
class GlyphCache {
public:
    explicit GlyphCache(SDL_Renderer* renderer) : m_renderer(renderer) {}
    ~GlyphCache()
    {
        for (Glyph& glyph : m_glyphs)
            if (glyph.texture)
                SDL_DestroyTexture(glyph.texture);
    }
    GlyphCache(const GlyphCache&) = delete;
    GlyphCache& operator=(const GlyphCache&) = delete;

    bool Create(const std::string& face, int32_t height) { return m_font.Create(face.c_str(), height); }
    int32_t GetHeight() const { return kFontCellHeight; }

    int32_t Width(const std::string& text)
    {
        int32_t width = 0;
        for (const char c : text)
            width += Get(static_cast<uint8_t>(c)).advance;
        return width;
    }

    void Draw(const std::string& text, int32_t x, int32_t y, Colour colour)
    {
        for (const char c : text) {
            const Glyph& glyph = Get(static_cast<uint8_t>(c));
            if (glyph.texture) {
                SDL_SetTextureColorMod(glyph.texture, colour.r, colour.g, colour.b);
                const SDL_Rect target{x, y, glyph.cellWidth, kFontCellHeight};
                SDL_RenderCopy(m_renderer, glyph.texture, nullptr, &target);
            }
            x += glyph.advance;
        }
    }

private:
    struct Glyph {
        SDL_Texture* texture = nullptr;
        int32_t cellWidth = 0;
        int32_t advance = 0;
        bool made = false;
    };

    // The rasterizer gives no advance widths: a glyph advances by its ink plus one column,
    // a glyph without ink (a space) by a third of the cell height.
    const Glyph& Get(uint8_t code)
    {
        Glyph& glyph = m_glyphs[code];
        if (glyph.made)
            return glyph;
        glyph.made = true;
        glyph.advance = kFontCellHeight / 3;
        if (!m_font.IsCreated())
            return glyph;
        const int32_t width = kFontCellHeight * 2;
        std::vector<uint8_t> coverage(static_cast<size_t>(width) * kFontCellHeight);
        if (!m_font.DrawCharacter(code, coverage.data(), width, kFontCellHeight, width))
            return glyph;
        int32_t ink = 0;
        for (int32_t y = 0; y < kFontCellHeight; ++y)
            for (int32_t x = 0; x < width; ++x)
                if (coverage[static_cast<size_t>(y) * width + x] != 0)
                    ink = std::max(ink, x + 1);
        if (ink == 0)
            return glyph;
        glyph.cellWidth = ink;
        glyph.advance = ink + 1;
        std::vector<uint32_t> pixels(static_cast<size_t>(ink) * kFontCellHeight);
        for (int32_t y = 0; y < kFontCellHeight; ++y)
            for (int32_t x = 0; x < ink; ++x)
                pixels[static_cast<size_t>(y) * ink + x] =
                    (static_cast<uint32_t>(coverage[static_cast<size_t>(y) * width + x]) << 24) | 0x00FFFFFFu;
        glyph.texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, ink,
                                          kFontCellHeight);
        if (glyph.texture) {
            SDL_UpdateTexture(glyph.texture, nullptr, pixels.data(), ink * 4);
            SDL_SetTextureBlendMode(glyph.texture, SDL_BLENDMODE_BLEND);
        }
        return glyph;
    }

    SDL_Renderer* m_renderer;
    GlyphRasterizer m_font;
    std::array<Glyph, 256> m_glyphs;
};

class Form {
public:
    Form(FormDescription& description, const FormCommandHandler& handler)
        : m_form(description), m_handler(handler)
    {
    }
    ~Form() { Close(); }
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    bool Open();
    int32_t Run();

private:
    void Close();
    uint32_t WindowId() const { return m_window ? SDL_GetWindowID(m_window) : 0; }

    // --- geometry ---
    int32_t X(int32_t units) const { return units * m_baseUnitX / 4; }
    int32_t Y(int32_t units) const { return units * kFontCellHeight / 8; }
    Rect Pixels(const Rect& units) const { return Rect{X(units.left), Y(units.top), X(units.right), Y(units.bottom)}; }
    Rect Bounds(const FormControl& control) const
    {
        return Pixels(Rect{control.x, control.y, control.x + control.width, control.y + control.height});
    }
    Rect ClosedBox(const FormControl& control) const
    {
        Rect box = Bounds(control);
        box.bottom = box.top + Y(kClosedListHeight);
        return box;
    }
    int32_t RowHeight() const { return kFontCellHeight + 3; }
    int32_t VisibleRows(const FormControl& control) const
    {
        const Rect bounds = Bounds(control);
        const int32_t rows = (bounds.Height() - ClosedBox(control).Height()) / RowHeight();
        return std::clamp(rows, 1, std::max(1, static_cast<int32_t>(control.items.size())));
    }
    Rect OpenList(const FormControl& control) const
    {
        const Rect box = ClosedBox(control);
        return Rect{box.left, box.bottom, box.right, box.bottom + VisibleRows(control) * RowHeight() + 2};
    }

    // --- input ---
    int32_t Command(int32_t id);
    int32_t OnKey(uint32_t virtualKey);
    int32_t OnClick(int32_t x, int32_t y);
    void OnWheel(int32_t steps);
    void OpenListAt(int32_t index);
    void MoveHot(int32_t step);

    // --- drawing ---
    void Fill(const Rect& rect, Colour colour);
    void Frame(const Rect& rect, Colour colour);
    void Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Colour colour);
    void Text(const std::string& text, int32_t x, int32_t y, Colour colour);
    void Draw();
    void DrawControl(const FormControl& control);
    void DrawControlInside(const FormControl& control, const Rect& bounds);
    void DrawOpenList(const FormControl& control);

    FormDescription& m_form;
    const FormCommandHandler& m_handler;
    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    std::unique_ptr<GlyphCache> m_glyphs;
    int32_t m_baseUnitX = kDefaultBaseUnitX;
    bool m_videoStarted = false;
    // The drop-down list that is open (index into the controls), its first shown item and
    // the item under the pointer or the arrow keys.
    int32_t m_open = -1;
    int32_t m_openFirst = 0;
    int32_t m_openHot = -1;
};

bool Form::Open()
{
    m_videoStarted = StartVideo();
    if (!m_videoStarted)
        return false;
    // Made hidden: its size follows the font, which needs the renderer to measure.
    m_window = SDL_CreateWindow(m_form.caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                X(m_form.width), Y(m_form.height), SDL_WINDOW_HIDDEN);
    if (!m_window) {
        ORV_LOG(1, kModule) << "form window not created: " << SDL_GetError();
        return false;
    }
    m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
    if (!m_renderer) {
        ORV_LOG(1, kModule) << "form renderer not created: " << SDL_GetError();
        return false;
    }
    if (m_form.iconRgba && m_form.iconWidth > 0 && m_form.iconHeight > 0) {
        SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(m_form.iconRgba), m_form.iconWidth,
                                                               m_form.iconHeight, 32, m_form.iconWidth * 4,
                                                               SDL_PIXELFORMAT_RGBA32);
        if (icon) {
            SDL_SetWindowIcon(m_window, icon);
            SDL_FreeSurface(icon);
        }
    }
    m_glyphs = std::make_unique<GlyphCache>(m_renderer);
    if (m_glyphs->Create(m_form.fontName, kFontCellHeight)) {
        static const std::string kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
        m_baseUnitX = std::max(1, (m_glyphs->Width(kLetters) / 26 + 1) / 2);
    }
    SDL_SetWindowSize(m_window, X(m_form.width), Y(m_form.height));
    SDL_SetWindowPosition(m_window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    SDL_ShowWindow(m_window);
    SDL_RaiseWindow(m_window);
    return true;
}

void Form::Close()
{
    m_glyphs.reset();
    if (m_renderer)
        SDL_DestroyRenderer(m_renderer);
    m_renderer = nullptr;
    if (m_window)
        SDL_DestroyWindow(m_window);
    m_window = nullptr;
    if (m_videoStarted)
        StopVideo();
    m_videoStarted = false;
}

int32_t Form::Run()
{
    std::vector<SDL_Event> others;
    int32_t result = 0;
    while (result == 0) {
        Draw();
        if (!QueuedInputs().empty()) {
            const QueuedInput input = QueuedInputs().front();
            QueuedInputs().pop_front();
            result = input.click ? OnClick(X(input.x), Y(input.y)) : OnKey(input.key);
            continue;
        }
        SDL_Event event;
        if (!SDL_WaitEventTimeout(&event, 50))
            continue;
        const uint32_t id = WindowId();
        switch (event.type) {
        case SDL_QUIT:
            // The application's loop still has to see the request.
            others.push_back(event);
            result = Command(kCancelId);
            break;
        case SDL_WINDOWEVENT:
            if (event.window.windowID != id)
                others.push_back(event);
            else if (event.window.event == SDL_WINDOWEVENT_CLOSE)
                result = Command(kCancelId);
            break;
        case SDL_KEYDOWN:
            if (event.key.windowID != id) {
                others.push_back(event);
                break;
            }
            switch (event.key.keysym.sym) {
            case SDLK_RETURN:
            case SDLK_KP_ENTER: result = OnKey(VK_RETURN); break;
            case SDLK_ESCAPE: result = OnKey(VK_ESCAPE); break;
            case SDLK_UP: result = OnKey(VK_UP); break;
            case SDLK_DOWN: result = OnKey(VK_DOWN); break;
            default: break;
            }
            break;
        case SDL_KEYUP:
            if (event.key.windowID != id)
                others.push_back(event);
            break;
        case SDL_TEXTINPUT:
            if (event.text.windowID != id)
                others.push_back(event);
            break;
        case SDL_TEXTEDITING:
            if (event.edit.windowID != id)
                others.push_back(event);
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.windowID != id)
                others.push_back(event);
            else if (event.button.button == SDL_BUTTON_LEFT)
                result = OnClick(event.button.x, event.button.y);
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.windowID != id)
                others.push_back(event);
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.windowID != id) {
                others.push_back(event);
            } else if (m_open >= 0) {
                const FormControl& list = m_form.controls[static_cast<size_t>(m_open)];
                const Rect area = OpenList(list);
                if (Contains(area, event.motion.x, event.motion.y))
                    m_openHot = m_openFirst + (event.motion.y - area.top - 1) / RowHeight();
            }
            break;
        case SDL_MOUSEWHEEL:
            if (event.wheel.windowID != id)
                others.push_back(event);
            else
                OnWheel(-event.wheel.y);
            break;
        default:
            others.push_back(event);
            break;
        }
    }
    Close();
    if (!others.empty())
        SDL_PeepEvents(others.data(), static_cast<int>(others.size()), SDL_ADDEVENT, 0, 0);
    return result;
}

int32_t Form::Command(int32_t id)
{
    return m_handler ? m_handler(id, m_form) : (id == kCancelId ? kCancelId : 0);
}

int32_t Form::OnKey(uint32_t virtualKey)
{
    if (m_open >= 0) {
        FormControl& list = m_form.controls[static_cast<size_t>(m_open)];
        switch (virtualKey) {
        case VK_UP: MoveHot(-1); return 0;
        case VK_DOWN: MoveHot(1); return 0;
        case VK_RETURN: {
            const int32_t hot = m_openHot;
            m_open = -1;
            if (hot >= 0 && hot < static_cast<int32_t>(list.items.size()) && hot != list.selected) {
                list.selected = hot;
                return Command(list.id);
            }
            return 0;
        }
        case VK_ESCAPE: m_open = -1; return 0;
        default: return 0;
        }
    }
    if (virtualKey == VK_ESCAPE)
        return Command(kCancelId);
    if (virtualKey == VK_RETURN) {
        for (const FormControl& control : m_form.controls)
            if (control.kind == FormControlKind::DefaultButton && control.enabled)
                return Command(control.id);
    }
    return 0;
}

void Form::OpenListAt(int32_t index)
{
    const FormControl& list = m_form.controls[static_cast<size_t>(index)];
    m_open = index;
    m_openHot = list.selected;
    const int32_t rows = VisibleRows(list);
    const int32_t count = static_cast<int32_t>(list.items.size());
    m_openFirst = std::clamp(list.selected - rows / 2, 0, std::max(0, count - rows));
}

void Form::MoveHot(int32_t step)
{
    const FormControl& list = m_form.controls[static_cast<size_t>(m_open)];
    const int32_t count = static_cast<int32_t>(list.items.size());
    if (count == 0)
        return;
    m_openHot = std::clamp(m_openHot + step, 0, count - 1);
    const int32_t rows = VisibleRows(list);
    if (m_openHot < m_openFirst)
        m_openFirst = m_openHot;
    else if (m_openHot >= m_openFirst + rows)
        m_openFirst = m_openHot - rows + 1;
}

void Form::OnWheel(int32_t steps)
{
    if (m_open < 0)
        return;
    const FormControl& list = m_form.controls[static_cast<size_t>(m_open)];
    const int32_t count = static_cast<int32_t>(list.items.size());
    m_openFirst = std::clamp(m_openFirst + steps, 0, std::max(0, count - VisibleRows(list)));
}

int32_t Form::OnClick(int32_t x, int32_t y)
{
    if (m_open >= 0) {
        // A click while a list is open picks an item or only closes the list.
        FormControl& list = m_form.controls[static_cast<size_t>(m_open)];
        const Rect area = OpenList(list);
        m_open = -1;
        if (!Contains(area, x, y))
            return 0;
        const int32_t item = m_openFirst + (y - area.top - 1) / RowHeight();
        if (item < 0 || item >= static_cast<int32_t>(list.items.size()) || item == list.selected)
            return 0;
        list.selected = item;
        return Command(list.id);
    }
    for (size_t i = 0; i < m_form.controls.size(); ++i) {
        FormControl& control = m_form.controls[i];
        if (!control.enabled || control.id == 0)
            continue;
        switch (control.kind) {
        case FormControlKind::DropDownList:
            if (Contains(ClosedBox(control), x, y)) {
                OpenListAt(static_cast<int32_t>(i));
                return 0;
            }
            break;
        case FormControlKind::CheckBox:
            if (Contains(Bounds(control), x, y)) {
                control.checked = !control.checked;
                return Command(control.id);
            }
            break;
        case FormControlKind::Button:
        case FormControlKind::DefaultButton:
            if (Contains(Bounds(control), x, y))
                return Command(control.id);
            break;
        default:
            break;
        }
    }
    return 0;
}

// ---- drawing -----------------------------------------------------------------------------------

void Form::Fill(const Rect& rect, Colour colour)
{
    SDL_SetRenderDrawColor(m_renderer, colour.r, colour.g, colour.b, 255);
    const SDL_Rect r{rect.left, rect.top, rect.Width(), rect.Height()};
    SDL_RenderFillRect(m_renderer, &r);
}

void Form::Frame(const Rect& rect, Colour colour)
{
    SDL_SetRenderDrawColor(m_renderer, colour.r, colour.g, colour.b, 255);
    const SDL_Rect r{rect.left, rect.top, rect.Width(), rect.Height()};
    SDL_RenderDrawRect(m_renderer, &r);
}

void Form::Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Colour colour)
{
    SDL_SetRenderDrawColor(m_renderer, colour.r, colour.g, colour.b, 255);
    SDL_RenderDrawLine(m_renderer, x0, y0, x1, y1);
}

void Form::Text(const std::string& text, int32_t x, int32_t y, Colour colour)
{
    m_glyphs->Draw(FormDisplayText(text), x, y, colour);
}

void Form::DrawControl(const FormControl& control)
{
    const Rect bounds = Bounds(control);
    const SDL_Rect clip{bounds.left, bounds.top, bounds.Width(), bounds.Height()};
    SDL_RenderSetClipRect(m_renderer, &clip);
    DrawControlInside(control, bounds);
    SDL_RenderSetClipRect(m_renderer, nullptr);
}

void Form::DrawControlInside(const FormControl& control, const Rect& bounds)
{
    const Colour text = control.enabled ? kText : kGreyText;
    const int32_t textHeight = m_glyphs->GetHeight();
    switch (control.kind) {
    case FormControlKind::GroupBox: {
        const int32_t lineY = bounds.top + textHeight / 2;
        Frame(Rect{bounds.left, lineY, bounds.right, bounds.bottom}, kGroupLine);
        const std::string shown = FormDisplayText(control.text);
        Fill(Rect{bounds.left + 6, bounds.top, bounds.left + 10 + m_glyphs->Width(shown), bounds.top + textHeight},
             kFace);
        m_glyphs->Draw(shown, bounds.left + 8, bounds.top, text);
        break;
    }
    case FormControlKind::Label:
        Text(control.text, bounds.left, bounds.top, text);
        break;
    case FormControlKind::CheckBox: {
        const int32_t top = bounds.top + (bounds.Height() - kCheckSize) / 2;
        const Rect box{bounds.left, top, bounds.left + kCheckSize, top + kCheckSize};
        Fill(box, control.enabled ? kWhite : kFace);
        Frame(box, control.enabled ? kFormBorder : kGreyText);
        if (control.checked) {
            const int32_t l = box.left + 3, t = box.top + 3;
            for (int32_t d = 0; d < 2; ++d) {
                Line(l, t + 3 + d, l + 2, t + 5 + d, text);
                Line(l + 2, t + 5 + d, l + 6, t + 1 + d, text);
            }
        }
        Text(control.text, box.right + 4, bounds.top + (bounds.Height() - textHeight) / 2, text);
        break;
    }
    case FormControlKind::Button:
    case FormControlKind::DefaultButton: {
        Fill(bounds, kButtonFace);
        Frame(bounds, control.kind == FormControlKind::DefaultButton ? kHighlight : kFormBorder);
        if (control.kind == FormControlKind::DefaultButton)
            Frame(Rect{bounds.left + 1, bounds.top + 1, bounds.right - 1, bounds.bottom - 1}, kHighlight);
        const std::string shown = FormDisplayText(control.text);
        m_glyphs->Draw(shown, bounds.left + (bounds.Width() - m_glyphs->Width(shown)) / 2,
                       bounds.top + (bounds.Height() - textHeight) / 2, text);
        break;
    }
    case FormControlKind::DropDownList: {
        const Rect box = ClosedBox(control);
        Fill(box, control.enabled ? kWhite : kFace);
        Frame(box, control.enabled ? kFormBorder : kGreyText);
        if (control.selected >= 0 && control.selected < static_cast<int32_t>(control.items.size()))
            m_glyphs->Draw(control.items[static_cast<size_t>(control.selected)], box.left + 4,
                           box.top + (box.Height() - textHeight) / 2, text);
        // The arrow at the right.
        const int32_t cx = box.right - 9;
        const int32_t cy = box.top + box.Height() / 2 - 1;
        for (int32_t row = 0; row < 4; ++row)
            Line(cx - 3 + row, cy + row, cx + 3 - row, cy + row, text);
        break;
    }
    }
}

void Form::DrawOpenList(const FormControl& list)
{
    const Rect area = OpenList(list);
    Fill(area, kWhite);
    Frame(area, kFormBorder);
    const int32_t rows = VisibleRows(list);
    for (int32_t row = 0; row < rows; ++row) {
        const int32_t item = m_openFirst + row;
        if (item >= static_cast<int32_t>(list.items.size()))
            break;
        const int32_t top = area.top + 1 + row * RowHeight();
        const bool hot = item == m_openHot;
        if (hot)
            Fill(Rect{area.left + 1, top, area.right - 1, top + RowHeight()}, kHighlight);
        m_glyphs->Draw(list.items[static_cast<size_t>(item)], area.left + 4, top + 1, hot ? kWhite : kText);
    }
}

void Form::Draw()
{
    SDL_SetRenderDrawColor(m_renderer, kFace.r, kFace.g, kFace.b, 255);
    SDL_RenderClear(m_renderer);
    for (const FormControl& control : m_form.controls)
        DrawControl(control);
    if (m_open >= 0)
        DrawOpenList(m_form.controls[static_cast<size_t>(m_open)]);
    SDL_RenderPresent(m_renderer);
}

} // namespace

std::string FormDisplayText(const std::string& text)
{
    std::string shown;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') {
                shown += '&';
                ++i;
            }
            continue;
        }
        shown += text[i];
    }
    return shown;
}

void QueueModalFormKey(uint32_t virtualKey)
{
    QueuedInputs().push_back(QueuedInput{false, virtualKey, 0, 0});
}

void QueueModalFormClick(int32_t x, int32_t y)
{
    QueuedInputs().push_back(QueuedInput{true, 0, x, y});
}

int32_t RunModalForm(FormDescription& form, const FormCommandHandler& handler)
{
    Form window(form, handler);
    if (!window.Open()) {
        // Input queued for a form goes with the form that could not show.
        QueuedInputs().clear();
        ORV_LOG(1, kModule) << "form \"" << form.caption << "\" not shown: no window";
        return -1;
    }
    return window.Run();
}

} // namespace Orvane::Platform
