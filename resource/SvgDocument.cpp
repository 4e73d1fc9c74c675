// SVG documents through SVG++ over rapidxml_ns. This is the only source that includes them:
// the templates take long to compile, so everything that touches them stays here and hands
// on plain shapes (SvgDocument.h).

#include "resource/SvgDocument.h"

#include <boost/array.hpp>
#include <boost/mpl/set.hpp>
#include <rapidxml_ns/rapidxml_ns.hpp>
#include <svgpp/policy/xml/rapidxml_ns.hpp>
#include <svgpp/svgpp.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <string>
#include <type_traits>
#include <unordered_map>

namespace Orvane::OrvaneResource {

namespace {

namespace tag = svgpp::tag;

using XmlNode = rapidxml_ns::xml_node<char>;

// x' = a x + c y + e, y' = b x + d y + f, as SVG writes it: (a, b, c, d, e, f).
struct Affine {
    double m[6] = {1.0, 0.0, 0.0, 1.0, 0.0, 0.0};

    Affine operator*(const Affine& o) const
    {
        Affine r;
        r.m[0] = m[0] * o.m[0] + m[2] * o.m[1];
        r.m[1] = m[1] * o.m[0] + m[3] * o.m[1];
        r.m[2] = m[0] * o.m[2] + m[2] * o.m[3];
        r.m[3] = m[1] * o.m[2] + m[3] * o.m[3];
        r.m[4] = m[0] * o.m[4] + m[2] * o.m[5] + m[4];
        r.m[5] = m[1] * o.m[4] + m[3] * o.m[5] + m[5];
        return r;
    }
    void Apply(float& x, float& y) const
    {
        const double px = x;
        const double py = y;
        x = static_cast<float>(m[0] * px + m[2] * py + m[4]);
        y = static_cast<float>(m[1] * px + m[3] * py + m[5]);
    }
    // The mean of the two axis scales, which stroke widths are multiplied by.
    double AverageScale() const
    {
        const double sx = std::sqrt(m[0] * m[0] + m[2] * m[2]);
        const double sy = std::sqrt(m[1] * m[1] + m[3] * m[3]);
        return (sx + sy) * 0.5;
    }
};

// svgpp's colours: red in bits 16-23, green 8-15, blue 0-7.
uint32_t RgbFromParser(int colour)
{
    const uint32_t c = static_cast<uint32_t>(colour);
    return ((c >> 16) & 0xFFu) | (c & 0xFF00u) | ((c & 0xFFu) << 16);
}

uint32_t ToByte(double unit)
{
    if (!(unit > 0.0)) // NaN included
        return 0;
    return static_cast<uint32_t>(std::min(unit, 1.0) * 255.0 + 0.5);
}

struct Paint {
    enum class Kind { None, Colour, CurrentColour };
    Kind m_kind = Kind::None;
    uint32_t m_rgb = 0; // red bits 0-7
    double m_opacity = 1.0; // a gradient stop's own opacity
};

using GradientColours = std::unordered_map<std::string, Paint>;

// Unknown elements and attributes, and values that do not parse, are passed over: drawings
// from editors carry many of them and the rest of the document still draws.
template <class Context>
struct LenientErrors {
    typedef Context context_type;
    template <class... Rest>
    static bool unknown_element(Context const&, Rest const&...)
    {
        return true;
    }
    template <class... Rest>
    static bool unknown_attribute(Context const&, Rest const&...)
    {
        return true;
    }
    template <class... Rest>
    static bool unexpected_attribute(Context const&, Rest const&...)
    {
        return true;
    }
    template <class... Rest>
    static bool required_attribute_not_found(Context const&, Rest const&...)
    {
        return true;
    }
    template <class... Rest>
    static bool parse_failed(Context const&, Rest const&...)
    {
        return true;
    }
    template <class... Rest>
    static bool unexpected_element(Context const&, Rest const&...)
    {
        return true;
    }
    template <class... Rest>
    static bool negative_value(Context const&, Rest const&...)
    {
        return true;
    }
    typedef boost::exception intercepted_exception_type;
    template <class XMLElement>
    static bool add_element_info(intercepted_exception_type&, XMLElement const&)
    {
        throw;
    }
};

// ---- paint values ------------------------------------------------------------------------

struct PaintSetter {
    Paint& m_paint;
    const GradientColours* m_gradients;

    void Set(tag::value::none) { m_paint.m_kind = Paint::Kind::None; }
    void Set(tag::value::currentColor) { m_paint.m_kind = Paint::Kind::CurrentColour; }
    void Set(tag::value::inherit) {}
    void Set(int colour)
    {
        m_paint.m_kind = Paint::Kind::Colour;
        m_paint.m_rgb = RgbFromParser(colour);
        m_paint.m_opacity = 1.0;
    }
    template <class IccColour>
    void Set(int colour, IccColour const&)
    {
        Set(colour);
    }
    // A local reference: a gradient takes the colour of its first stop; anything else, or
    // a reference that names nothing, takes the fallback when there is one, else none.
    template <class Range, class... Fallback>
    void Set(tag::iri_fragment, Range const& id, Fallback const&... fallback)
    {
        const std::string key(boost::begin(id), boost::end(id));
        if (m_gradients) {
            const auto found = m_gradients->find(key);
            if (found != m_gradients->end()) {
                m_paint = found->second;
                return;
            }
        }
        UseFallback(fallback...);
    }
    // A reference into another document.
    template <class Range, class... Fallback>
    void Set(Range const&, Fallback const&... fallback)
    {
        UseFallback(fallback...);
    }

    void UseFallback() { m_paint.m_kind = Paint::Kind::None; }
    template <class... Values>
    void UseFallback(Values const&... values)
    {
        Set(values...);
    }
};

// ---- a first stop's colour ---------------------------------------------------------------

class StopContext {
public:
    typedef svgpp::factory::length::unitless<> length_factory_type;
    length_factory_type const& length_factory() const { return m_lengths; }

    template <class... Values>
    void set(tag::attribute::stop_color, Values const&... values)
    {
        PaintSetter{m_paint, nullptr}.Set(values...);
    }
    void set(tag::attribute::stop_opacity, double value) { m_opacity = std::clamp(value, 0.0, 1.0); }
    void set(tag::attribute::stop_opacity, tag::value::inherit) {}
    void set(tag::attribute::color, int colour) { m_currentRgb = RgbFromParser(colour); }
    template <class... Values>
    void set(tag::attribute::color, Values const&...)
    {
    }
    void on_exit_element() {}

    Paint Result() const
    {
        Paint paint;
        paint.m_kind = Paint::Kind::Colour;
        paint.m_rgb = m_paint.m_kind == Paint::Kind::CurrentColour ? m_currentRgb : m_paint.m_rgb;
        paint.m_opacity = m_opacity;
        return paint;
    }

private:
    length_factory_type m_lengths;
    Paint m_paint{Paint::Kind::Colour, 0, 1.0}; // stop-color starts black
    uint32_t m_currentRgb = 0;
    double m_opacity = 1.0;
};

typedef boost::mpl::set<tag::attribute::stop_color, tag::attribute::stop_opacity, tag::attribute::color>::type
    StopAttributes;

typedef svgpp::document_traversal<svgpp::processed_elements<boost::mpl::set<tag::element::stop>::type>,
                                  svgpp::processed_attributes<StopAttributes>,
                                  svgpp::error_policy<LenientErrors<StopContext>>,
                                  svgpp::length_policy<svgpp::policy::length::forward_to_method<StopContext>>>
    StopTraversal;

bool HasName(const XmlNode* node, const char* name)
{
    const size_t length = std::strlen(name);
    return node->local_name_size() == length && std::memcmp(node->local_name(), name, length) == 0;
}

std::string AttributeText(const XmlNode* node, const char* localName)
{
    const size_t length = std::strlen(localName);
    for (auto* a = node->first_attribute(); a; a = a->next_attribute())
        if (a->local_name_size() == length && std::memcmp(a->local_name(), localName, length) == 0)
            return std::string(a->value(), a->value_size());
    return {};
}

bool IsGradient(const XmlNode* node)
{
    return HasName(node, "linearGradient") || HasName(node, "radialGradient");
}

void CollectGradients(const XmlNode* node, std::unordered_map<std::string, const XmlNode*>& byId)
{
    for (const XmlNode* child = node->first_node(); child; child = child->next_sibling()) {
        if (child->type() != rapidxml_ns::node_element)
            continue;
        if (IsGradient(child)) {
            const std::string id = AttributeText(child, "id");
            if (!id.empty())
                byId.emplace(id, child);
        }
        CollectGradients(child, byId);
    }
}

// Each gradient's first stop, following "href" to the gradient that holds the stops (a
// bounded number of steps, so a cycle of references ends).
GradientColours ResolveGradients(const XmlNode* root)
{
    std::unordered_map<std::string, const XmlNode*> byId;
    CollectGradients(root, byId);
    GradientColours colours;
    for (const auto& [id, gradient] : byId) {
        const XmlNode* holder = gradient;
        const XmlNode* stop = nullptr;
        for (int step = 0; holder && step < 16 && !stop; ++step) {
            for (const XmlNode* child = holder->first_node(); child && !stop; child = child->next_sibling())
                if (child->type() == rapidxml_ns::node_element && HasName(child, "stop"))
                    stop = child;
            if (stop)
                break;
            const std::string href = AttributeText(holder, "href");
            const auto next = href.size() > 1 && href[0] == '#' ? byId.find(href.substr(1)) : byId.end();
            holder = next == byId.end() ? nullptr : next->second;
        }
        if (!stop)
            continue; // a gradient without stops paints nothing
        StopContext context;
        try {
            StopTraversal::load_expected_element(stop, context, tag::element::stop());
        } catch (const std::exception&) {
            continue;
        }
        colours.emplace(id, context.Result());
    }
    return colours;
}

// ---- the drawing traversal -----------------------------------------------------------------

class DrawContext {
public:
    typedef svgpp::factory::length::unitless<> length_factory_type;

    DrawContext(std::vector<SvgShape>& shapes, const GradientColours& gradients)
        : m_shapes(&shapes), m_gradients(&gradients)
    {
        m_lengths.set_absolute_units_coefficient(96.0, tag::length_units::in());
        m_fill.m_kind = Paint::Kind::Colour; // black
    }

    // A child element starts from its parent's inherited state, under the parent's
    // coordinate system (a view box of the parent included).
    DrawContext(const DrawContext& parent)
        : m_shapes(parent.m_shapes), m_gradients(parent.m_gradients), m_lengths(parent.m_lengths),
          m_transform(parent.ChildTransform()), m_fill(parent.m_fill), m_stroke(parent.m_stroke),
          m_strokeWidth(parent.m_strokeWidth), m_fillOpacity(parent.m_fillOpacity),
          m_strokeOpacity(parent.m_strokeOpacity), m_opacity(parent.m_opacity), m_visible(parent.m_visible),
          m_displayed(parent.m_displayed), m_currentRgb(parent.m_currentRgb)
    {
    }
    DrawContext& operator=(const DrawContext&) = delete;

    length_factory_type const& length_factory() const { return m_lengths; }

    // --- transforms and the root's view box ---
    void transform_matrix(const boost::array<double, 6>& matrix)
    {
        Affine local;
        std::copy(matrix.begin(), matrix.end(), local.m);
        m_transform = m_transform * local;
    }
    void set(tag::attribute::width, double value) { m_width = value; }
    void set(tag::attribute::height, double value) { m_height = value; }
    void set(tag::attribute::viewBox, double x, double y, double w, double h)
    {
        if (w > 0.0 && h > 0.0) {
            m_hasViewBox = true;
            m_viewBox[0] = x;
            m_viewBox[1] = y;
            m_viewBox[2] = w;
            m_viewBox[3] = h;
        }
    }

    // --- inherited paint ---
    template <class... Values>
    void set(tag::attribute::fill, Values const&... values)
    {
        PaintSetter{m_fill, m_gradients}.Set(values...);
    }
    template <class... Values>
    void set(tag::attribute::stroke, Values const&... values)
    {
        PaintSetter{m_stroke, m_gradients}.Set(values...);
    }
    void set(tag::attribute::color, int colour) { m_currentRgb = RgbFromParser(colour); }
    template <class... Values>
    void set(tag::attribute::color, Values const&...)
    {
    }
    void set(tag::attribute::stroke_width, double value) { m_strokeWidth = value; }
    void set(tag::attribute::stroke_width, tag::value::inherit) {}
    void set(tag::attribute::fill_opacity, double value) { m_fillOpacity = std::clamp(value, 0.0, 1.0); }
    void set(tag::attribute::fill_opacity, tag::value::inherit) {}
    void set(tag::attribute::stroke_opacity, double value) { m_strokeOpacity = std::clamp(value, 0.0, 1.0); }
    void set(tag::attribute::stroke_opacity, tag::value::inherit) {}
    // Group opacity multiplies down the tree.
    void set(tag::attribute::opacity, double value) { m_opacity *= std::clamp(value, 0.0, 1.0); }
    void set(tag::attribute::opacity, tag::value::inherit) {}
    void set(tag::attribute::visibility, tag::value::visible) { m_visible = true; }
    void set(tag::attribute::visibility, tag::value::hidden) { m_visible = false; }
    void set(tag::attribute::visibility, tag::value::collapse) { m_visible = false; }
    void set(tag::attribute::visibility, tag::value::inherit) {}
    // An element not displayed takes its whole subtree with it.
    template <class Value>
    void set(tag::attribute::display, Value const&)
    {
        if (std::is_same_v<Value, tag::value::none>)
            m_displayed = false;
    }

    // --- outlines (every shape arrives as absolute lines and cubics) ---
    void path_move_to(double x, double y, tag::coordinate::absolute)
    {
        FinishSubpath(false);
        m_path.m_points = {static_cast<float>(x), static_cast<float>(y)};
        m_startX = x;
        m_startY = y;
        m_lastX = x;
        m_lastY = y;
        m_isShape = true;
    }
    void path_line_to(double x, double y, tag::coordinate::absolute)
    {
        BeginIfNeeded();
        // A line is the cubic with its controls at the thirds.
        AddCubic(m_lastX + (x - m_lastX) / 3.0, m_lastY + (y - m_lastY) / 3.0, m_lastX + 2.0 * (x - m_lastX) / 3.0,
                 m_lastY + 2.0 * (y - m_lastY) / 3.0, x, y);
    }
    void path_cubic_bezier_to(double x1, double y1, double x2, double y2, double x, double y,
                              tag::coordinate::absolute)
    {
        BeginIfNeeded();
        AddCubic(x1, y1, x2, y2, x, y);
    }
    // Arcs are turned into cubics here rather than by the parser: its conversion casts the
    // arc's angle to an integer, which radii or angles out of range make undefined.
    void path_elliptical_arc_to(double rx, double ry, double rotation, bool largeArc, bool sweep, double x, double y,
                                tag::coordinate::absolute)
    {
        BeginIfNeeded();
        ArcTo(rx, ry, rotation, largeArc, sweep, x, y);
    }
    void path_close_subpath()
    {
        if (m_path.m_points.empty())
            return;
        // Closing draws the line back to the start; the next segment begins there.
        path_line_to(m_startX, m_startY, tag::coordinate::absolute());
        FinishSubpath(true);
        m_lastX = m_startX;
        m_lastY = m_startY;
    }
    void path_exit() { FinishSubpath(false); }

    void on_exit_element()
    {
        if (!m_isShape)
            return;
        FinishSubpath(false);
        SvgShape shape;
        shape.m_visible = m_visible && m_displayed;
        shape.m_opacity = static_cast<float>(m_opacity);
        shape.m_hasFill = Resolve(m_fill, m_fillOpacity, shape.m_fillColour);
        shape.m_hasStroke = Resolve(m_stroke, m_strokeOpacity, shape.m_strokeColour);
        shape.m_strokeWidth = static_cast<float>(m_strokeWidth * m_transform.AverageScale());
        for (SvgPath& path : m_paths) {
            for (size_t i = 0; i + 1 < path.m_points.size(); i += 2)
                m_transform.Apply(path.m_points[i], path.m_points[i + 1]);
            shape.m_paths.push_back(std::move(path));
        }
        m_paths.clear();
        m_shapes->push_back(std::move(shape));
    }

private:
    Affine ChildTransform() const
    {
        if (!m_hasViewBox)
            return m_transform;
        // The view box fills the viewport, centred, aspect ratio kept; a missing width or
        // height is the view box's own.
        const double width = m_width > 0.0 ? m_width : m_viewBox[2];
        const double height = m_height > 0.0 ? m_height : m_viewBox[3];
        const double scale = std::min(width / m_viewBox[2], height / m_viewBox[3]);
        Affine fit;
        fit.m[0] = scale;
        fit.m[3] = scale;
        fit.m[4] = -m_viewBox[0] * scale + (width - m_viewBox[2] * scale) * 0.5;
        fit.m[5] = -m_viewBox[1] * scale + (height - m_viewBox[3] * scale) * 0.5;
        return m_transform * fit;
    }

    bool Resolve(const Paint& paint, double opacity, uint32_t& colour) const
    {
        if (paint.m_kind == Paint::Kind::None)
            return false;
        const uint32_t rgb = paint.m_kind == Paint::Kind::CurrentColour ? m_currentRgb : paint.m_rgb;
        colour = (rgb & 0xFFFFFFu) | (ToByte(opacity * paint.m_opacity) << 24);
        return true;
    }

    // Drawing without a move starts where the last subpath closed.
    void BeginIfNeeded()
    {
        if (m_path.m_points.empty())
            m_path.m_points = {static_cast<float>(m_lastX), static_cast<float>(m_lastY)};
        m_isShape = true;
    }
    void AddCubic(double x1, double y1, double x2, double y2, double x, double y)
    {
        for (double v : {x1, y1, x2, y2, x, y})
            m_path.m_points.push_back(static_cast<float>(v));
        m_lastX = x;
        m_lastY = y;
    }
    // The endpoint arc as its centre form (SVG's implementation notes), then one cubic per
    // quarter turn at most. Degenerate or out-of-range arcs draw a line.
    void ArcTo(double rx, double ry, double rotation, bool largeArc, bool sweep, double x2, double y2)
    {
        const double x1 = m_lastX;
        const double y1 = m_lastY;
        rx = std::fabs(rx);
        ry = std::fabs(ry);
        const double dx = x1 - x2;
        const double dy = y1 - y2;
        const double pi = 3.14159265358979323846;
        if (!std::isfinite(rx) || !std::isfinite(ry) || !std::isfinite(rotation) || std::hypot(dx, dy) < 1e-6 ||
            rx < 1e-6 || ry < 1e-6) {
            path_line_to(x2, y2, tag::coordinate::absolute());
            return;
        }
        const double angle = std::fmod(rotation, 360.0) / 180.0 * pi;
        const double c = std::cos(angle);
        const double s = std::sin(angle);
        const double x1p = c * dx / 2.0 + s * dy / 2.0;
        const double y1p = -s * dx / 2.0 + c * dy / 2.0;
        const double grow = (x1p * x1p) / (rx * rx) + (y1p * y1p) / (ry * ry);
        if (grow > 1.0) {
            rx *= std::sqrt(grow);
            ry *= std::sqrt(grow);
        }
        const double sa = std::max(0.0, rx * rx * ry * ry - rx * rx * y1p * y1p - ry * ry * x1p * x1p);
        const double sb = rx * rx * y1p * y1p + ry * ry * x1p * x1p;
        double root = sb > 0.0 ? std::sqrt(sa / sb) : 0.0;
        if (largeArc == sweep)
            root = -root;
        const double cxp = root * rx * y1p / ry;
        const double cyp = -root * ry * x1p / rx;
        const double cx = (x1 + x2) / 2.0 + c * cxp - s * cyp;
        const double cy = (y1 + y2) / 2.0 + s * cxp + c * cyp;
        const auto vectorAngle = [](double ux, double uy, double vx, double vy) {
            return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
        };
        const double ux = (x1p - cxp) / rx;
        const double uy = (y1p - cyp) / ry;
        const double vx = (-x1p - cxp) / rx;
        const double vy = (-y1p - cyp) / ry;
        const double a1 = vectorAngle(1.0, 0.0, ux, uy);
        double da = vectorAngle(ux, uy, vx, vy);
        if (!sweep && da > 0.0)
            da -= 2.0 * pi;
        else if (sweep && da < 0.0)
            da += 2.0 * pi;
        if (!std::isfinite(a1) || !std::isfinite(da) || std::fabs(da) < 1e-9 || !std::isfinite(cx) ||
            !std::isfinite(cy)) {
            path_line_to(x2, y2, tag::coordinate::absolute());
            return;
        }
        const int pieces = std::clamp(static_cast<int>(std::ceil(std::fabs(da) / (pi / 2.0) - 1e-9)), 1, 4);
        const double half = da / pieces / 2.0;
        double kappa = std::fabs(4.0 / 3.0 * (1.0 - std::cos(half)) / std::sin(half));
        if (da < 0.0)
            kappa = -kappa;
        // Point and tangent on the ellipse at an angle, in document coordinates.
        const auto at = [&](double a, double& px, double& py, double& tx, double& ty) {
            const double ex = std::cos(a) * rx;
            const double ey = std::sin(a) * ry;
            px = cx + c * ex - s * ey;
            py = cy + s * ex + c * ey;
            const double dex = -std::sin(a) * rx * kappa;
            const double dey = std::cos(a) * ry * kappa;
            tx = c * dex - s * dey;
            ty = s * dex + c * dey;
        };
        double px = 0.0, py = 0.0, ptx = 0.0, pty = 0.0;
        at(a1, px, py, ptx, pty);
        for (int i = 1; i <= pieces; ++i) {
            double qx = 0.0, qy = 0.0, qtx = 0.0, qty = 0.0;
            at(a1 + da * i / pieces, qx, qy, qtx, qty);
            if (i == pieces) {
                qx = x2;
                qy = y2;
            }
            AddCubic(px + ptx, py + pty, qx - qtx, qy - qty, qx, qy);
            px = qx;
            py = qy;
            ptx = qtx;
            pty = qty;
        }
    }

    // A subpath without a segment draws nothing.
    void FinishSubpath(bool closed)
    {
        if (m_path.GetSegmentCount() > 0) {
            m_path.m_closed = closed;
            m_paths.push_back(std::move(m_path));
        }
        m_path = SvgPath{};
    }

    std::vector<SvgShape>* m_shapes;
    const GradientColours* m_gradients;
    length_factory_type m_lengths;
    Affine m_transform;

    Paint m_fill;
    Paint m_stroke;
    double m_strokeWidth = 1.0;
    double m_fillOpacity = 1.0;
    double m_strokeOpacity = 1.0;
    double m_opacity = 1.0;
    bool m_visible = true;
    bool m_displayed = true;
    uint32_t m_currentRgb = 0;

    double m_width = 0.0;
    double m_height = 0.0;
    bool m_hasViewBox = false;
    double m_viewBox[4] = {};

    bool m_isShape = false;
    std::vector<SvgPath> m_paths;
    SvgPath m_path;
    double m_startX = 0.0;
    double m_startY = 0.0;
    double m_lastX = 0.0;
    double m_lastY = 0.0;
};

// Absolute lines and cubics only, but arcs as they are (see DrawContext::ArcTo).
struct PathPolicy {
    static const bool absolute_coordinates_only = true;
    static const bool no_ortho_line_to = true;
    static const bool no_quadratic_bezier_shorthand = true;
    static const bool no_cubic_bezier_shorthand = true;
    static const bool quadratic_bezier_as_cubic = true;
    static const bool arc_as_cubic_bezier = false;
};

struct DrawContextFactories {
    template <class ParentContext, class ElementTag>
    struct apply {
        typedef svgpp::factory::context::on_stack<DrawContext> type;
    };
};

typedef boost::mpl::set<tag::element::svg, tag::element::g, tag::element::a, tag::element::path, tag::element::rect,
                        tag::element::circle, tag::element::ellipse, tag::element::line, tag::element::polyline,
                        tag::element::polygon>::type DrawElements;

typedef boost::mpl::fold<
    svgpp::traits::shapes_attributes_by_element,
    boost::mpl::set<tag::attribute::transform, tag::attribute::fill, tag::attribute::stroke,
                    tag::attribute::stroke_width, tag::attribute::fill_opacity, tag::attribute::stroke_opacity,
                    tag::attribute::opacity, tag::attribute::visibility, tag::attribute::display,
                    tag::attribute::color, boost::mpl::pair<tag::element::svg, tag::attribute::width>,
                    boost::mpl::pair<tag::element::svg, tag::attribute::height>,
                    boost::mpl::pair<tag::element::svg, tag::attribute::viewBox>>::type,
    boost::mpl::insert<boost::mpl::_1, boost::mpl::_2>>::type DrawAttributes;

typedef svgpp::document_traversal<svgpp::processed_elements<DrawElements>,
                                  svgpp::processed_attributes<DrawAttributes>,
                                  svgpp::path_policy<PathPolicy>,
                                  svgpp::transform_policy<svgpp::policy::transform::matrix>,
                                  svgpp::context_factories<DrawContextFactories>,
                                  svgpp::error_policy<LenientErrors<DrawContext>>,
                                  svgpp::length_policy<svgpp::policy::length::forward_to_method<DrawContext>>>
    DrawTraversal;

// The XML parser and the traversal recurse once per level of nesting: a document nested
// deeper than any drawing is refused before either sees it. Tags inside comments count
// too, which only errs on the safe side.
constexpr int kMaxNesting = 512;

bool NestingWithinLimit(const char* text)
{
    int depth = 0;
    for (const char* c = text; *c; ++c) {
        if (*c != '<')
            continue;
        if (c[1] == '/') {
            --depth;
            continue;
        }
        if (c[1] == '!' || c[1] == '?')
            continue;
        const char* end = std::strchr(c, '>');
        if (!end)
            break;
        if (end[-1] != '/' && ++depth > kMaxNesting)
            return false;
        c = end;
    }
    return true;
}

} // namespace

bool ParseSvgDocument(char* text, std::vector<SvgShape>& shapes)
{
    shapes.clear();
    if (!NestingWithinLimit(text))
        return false;
    rapidxml_ns::xml_document<char> document;
    try {
        document.parse<rapidxml_ns::parse_no_string_terminators>(text);
    } catch (const std::exception&) {
        return false;
    }
    XmlNode* root = document.first_node();
    while (root && root->type() != rapidxml_ns::node_element)
        root = root->next_sibling();
    if (!root || !HasName(root, "svg"))
        return false;
    // A document that breaks off half-way keeps the shapes before the break.
    try {
        const GradientColours gradients = ResolveGradients(root);
        DrawContext context(shapes, gradients);
        DrawTraversal::load_document(root, context);
    } catch (const std::exception&) {
    } catch (const boost::exception&) {
    }
    return true;
}

} // namespace Orvane::OrvaneResource
