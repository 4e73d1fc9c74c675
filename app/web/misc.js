// Colour conversions. Every component is in 0..1: r, g, b; h (a fraction of the full turn),
// s and l or v.
var Colour = {
    rgbToHsl: function (r, g, b) {
        var max = Math.max(r, g, b), min = Math.min(r, g, b);
        var l = (max + min) / 2, h = 0, s = 0;
        if (max !== min) {
            var d = max - min;
            s = l > 0.5 ? d / (2 - max - min) : d / (max + min);
            h = Colour.hueOf(r, g, b, max, d);
        }
        return { h: h, s: s, l: l };
    },

    hslToRgb: function (h, s, l) {
        if (s === 0)
            return { r: l, g: l, b: l };
        var q = l < 0.5 ? l * (1 + s) : l + s - l * s;
        var p = 2 * l - q;
        return {
            r: Colour.hueToChannel(p, q, h + 1 / 3),
            g: Colour.hueToChannel(p, q, h),
            b: Colour.hueToChannel(p, q, h - 1 / 3)
        };
    },

    rgbToHsv: function (r, g, b) {
        var max = Math.max(r, g, b), min = Math.min(r, g, b);
        var d = max - min;
        return { h: d === 0 ? 0 : Colour.hueOf(r, g, b, max, d), s: max === 0 ? 0 : d / max, v: max };
    },

    hsvToRgb: function (h, s, v) {
        var i = Math.floor(h * 6);
        var f = h * 6 - i;
        var p = v * (1 - s), q = v * (1 - f * s), t = v * (1 - (1 - f) * s);
        switch (((i % 6) + 6) % 6) {
        case 0: return { r: v, g: t, b: p };
        case 1: return { r: q, g: v, b: p };
        case 2: return { r: p, g: v, b: t };
        case 3: return { r: p, g: q, b: v };
        case 4: return { r: t, g: p, b: v };
        default: return { r: v, g: p, b: q };
        }
    },

    hueOf: function (r, g, b, max, d) {
        var h;
        if (max === r)
            h = (g - b) / d + (g < b ? 6 : 0);
        else if (max === g)
            h = (b - r) / d + 2;
        else
            h = (r - g) / d + 4;
        return h / 6;
    },

    hueToChannel: function (p, q, t) {
        if (t < 0) t += 1;
        if (t > 1) t -= 1;
        if (t < 1 / 6) return p + (q - p) * 6 * t;
        if (t < 1 / 2) return q;
        if (t < 2 / 3) return p + (q - p) * (2 / 3 - t) * 6;
        return p;
    },

    toCss: function (r, g, b) {
        function byte(x) { return Math.max(0, Math.min(255, Math.round(x * 255))); }
        return "rgb(" + byte(r) + "," + byte(g) + "," + byte(b) + ")";
    }
};
