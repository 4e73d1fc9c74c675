// The control page: asks the player for its controls, builds one control per entry and
// sends changed values back every 30 ms. Only jQuery calls that version 1.7 already has
// are used.
var Gui = {
    classes: {},
    // Changed values by unique id, sent and forgotten by the next flush.
    pending: {},
    order: [],

    // An element id from a unique id: everything but digits and ASCII letters becomes "_".
    elementId: function (text) {
        return String(text).replace(/[^0-9A-Za-z]/g, "_");
    },

    // The player decodes only encoded spaces and commas (written "%20" and "%2c").
    encode: function (text) {
        return encodeURIComponent(String(text)).replace(/%2C/g, "%2c");
    },

    queue: function (uid, value) {
        if (!(uid in Gui.pending))
            Gui.order.push(uid);
        Gui.pending[uid] = String(value);
    },

    flush: function () {
        var order = Gui.order, pending = Gui.pending;
        Gui.order = [];
        Gui.pending = {};
        for (var i = 0; i < order.length; ++i)
            $.get("./control?uid=" + Gui.encode(order[i]) + "&value=" + Gui.encode(pending[order[i]]));
    },

    create: function (desc, list) {
        if (desc.type === "Content")
            return;
        var made = null;
        try {
            made = new Gui.classes[desc.type](desc, list);
        } catch (error) {
            made = null;
        }
        if (!made)
            console.log("Unable to instance '" + desc.name + "'");
    },

    start: function (list) {
        if (window.location.hostname === "localhost") {
            window.location.replace(window.location.href.replace("localhost", "127.0.0.1"));
            return;
        }
        $.getJSON("./control", function (data) {
            document.title = "Project: " + (data.projectFilename || "");
            var controls = data.controls || [];
            for (var i = 0; i < controls.length; ++i)
                Gui.create(controls[i], list);
        });
        setInterval(Gui.flush, 30);
    }
};

// Numbers of a value text such as "0.5,1,0".
function parseNumbers(text) {
    var parts = String(text || "").split(",");
    var numbers = [];
    for (var i = 0; i < parts.length; ++i) {
        var n = parseFloat(parts[i]);
        numbers.push(isNaN(n) ? 0 : n);
    }
    return numbers;
}

// ---- the base of every control ----------------------------------------------------------------------

var Control = Class.extend({
    init: function (desc, list) {
        this.desc = desc;
        this.uid = desc.uniqueId || desc.name;
        this.id = Gui.elementId(this.uid);
        this.box = $('<div class="control"></div>').addClass(desc.type).attr("id", this.id);
        var label = $('<div class="label"></div>');
        if (desc.groupName)
            label.append($('<span class="group"></span>').text(desc.groupName));
        label.append($('<span class="name"></span>').text(desc.name));
        this.valueText = $('<span class="value"></span>');
        label.append(this.valueText);
        this.box.append(label);
        list.append(this.box);
        this.build(desc);
    },
    build: function (desc) {},
    showValue: function (text) {
        this.valueText.text(text);
    },
    send: function (value) {
        Gui.queue(this.uid, value);
    }
});

// A horizontal slider from "min" to "max".
Gui.classes.Float = Control.extend({
    build: function (desc) {
        var min = desc.min !== undefined ? Number(desc.min) : 0;
        var max = desc.max !== undefined ? Number(desc.max) : 1;
        this.slider = this.makeSlider(min, max, parseNumbers(desc.value)[0], this.id + "_slider");
        this.box.append(this.slider);
        var self = this;
        this.slider.on("input change", function () {
            self.send(self.read(self.slider));
        });
        this.showValue(this.read(this.slider));
    },
    step: function (min, max) {
        return max > min ? (max - min) / 1000 : 0.001;
    },
    makeSlider: function (min, max, value, id) {
        return $('<input type="range">').attr({ id: id, min: min, max: max, step: this.step(min, max), value: value });
    },
    read: function (slider) {
        return parseFloat(slider.val());
    },
    send: function (value) {
        this.showValue(value);
        this._super(value);
    }
});

// The same slider, rounded to whole numbers.
Gui.classes.SliderInt = Gui.classes.Float.extend({
    step: function () {
        return 1;
    },
    read: function (slider) {
        return Math.round(parseFloat(slider.val()));
    }
});

// Several sliders sharing one range; sends their values joined with commas.
var MultiSlider = Gui.classes.Float.extend({
    count: 2,
    build: function (desc) {
        var min = desc.min !== undefined ? Number(desc.min) : 0;
        var max = desc.max !== undefined ? Number(desc.max) : 1;
        var values = parseNumbers(desc.value);
        this.sliders = [];
        var self = this;
        for (var i = 0; i < this.count; ++i) {
            var slider = this.makeSlider(min, max, values[i] || 0, this.id + "_slider" + i);
            this.sliders.push(slider);
            this.box.append(slider);
            slider.on("input change", function () {
                self.send(self.values().join(","));
            });
        }
        this.showValue(this.values().join(","));
    },
    values: function () {
        var out = [];
        for (var i = 0; i < this.sliders.length; ++i)
            out.push(this.read(this.sliders[i]));
        return out;
    }
});
Gui.classes.Slider2D = MultiSlider.extend({ count: 2 });
Gui.classes.Slider3D = MultiSlider.extend({ count: 3 });

// Four bars R, G, B, A from 0 to 1 and a colour wheel with a brightness arc; sends the
// four values joined with commas.
Gui.classes.Color = Control.extend({
    size: 256,
    wheelRadius: 100,
    arcInner: 108,
    arcOuter: 124,

    build: function (desc) {
        var values = parseNumbers(desc.value);
        this.rgba = [values[0] || 0, values[1] || 0, values[2] || 0, values.length > 3 ? values[3] : 1];
        this.swatch = $('<span class="swatch"></span>');
        this.valueText.before(this.swatch);
        this.bars = [];
        var names = ["R", "G", "B", "A"];
        var self = this;
        for (var i = 0; i < 4; ++i) {
            var bar = $('<div class="bar"></div>');
            var slider = $('<input type="range">').attr({ id: this.id + "_" + names[i], min: 0, max: 1, step: 0.001,
                                                          value: this.rgba[i] });
            bar.append($("<span></span>").text(names[i])).append(slider);
            this.box.append(bar);
            this.bars.push(slider);
            slider.on("input change", function () {
                for (var k = 0; k < 4; ++k)
                    self.rgba[k] = parseFloat(self.bars[k].val());
                self.changed(false);
            });
        }
        this.canvas = $("<canvas></canvas>").attr({ id: this.id + "_wheel", width: this.size, height: this.size });
        this.box.append(this.canvas);
        this.wheel = new Image();
        this.wheel.onload = function () {
            self.draw();
        };
        this.wheel.src = "colorwheel.png";
        var dragging = false;
        this.canvas.on("mousedown", function (event) {
            dragging = self.pick(event);
        });
        $(document).on("mousemove", function (event) {
            if (dragging)
                self.pick(event, dragging);
        });
        $(document).on("mouseup", function () {
            dragging = false;
        });
        this.changed(true);
    },

    // Sets hue and saturation inside the wheel or brightness on the arc; answers which one
    // was hit so that a drag keeps to it.
    pick: function (event, keep) {
        var offset = this.canvas.offset();
        var half = this.size / 2;
        var x = event.pageX - offset.left - half;
        var y = half - (event.pageY - offset.top);
        var distance = Math.sqrt(x * x + y * y);
        var hsv = Colour.rgbToHsv(this.rgba[0], this.rgba[1], this.rgba[2]);
        var part = keep || (distance <= this.wheelRadius ? "wheel" : (distance <= this.arcOuter && x > 0 ? "arc" : ""));
        if (part === "wheel") {
            var h = Math.atan2(y, x) / (2 * Math.PI);
            hsv.h = h < 0 ? h + 1 : h;
            hsv.s = Math.min(1, distance / this.wheelRadius);
            if (hsv.v === 0)
                hsv.v = 1;
        } else if (part === "arc") {
            var angle = Math.atan2(y, x);
            hsv.v = Math.max(0, Math.min(1, (angle + Math.PI / 2) / Math.PI));
        } else {
            return "";
        }
        var rgb = Colour.hsvToRgb(hsv.h, hsv.s, hsv.v);
        this.rgba[0] = rgb.r;
        this.rgba[1] = rgb.g;
        this.rgba[2] = rgb.b;
        this.changed(false);
        return part;
    },

    changed: function (quiet) {
        for (var i = 0; i < 4; ++i)
            this.bars[i].val(this.rgba[i]);
        this.swatch.css("background-color", Colour.toCss(this.rgba[0], this.rgba[1], this.rgba[2]));
        var text = this.rgba.join(",");
        this.showValue(text);
        this.draw();
        if (!quiet)
            this.send(text);
    },

    draw: function () {
        var context = this.canvas[0].getContext ? this.canvas[0].getContext("2d") : null;
        if (!context)
            return;
        var half = this.size / 2;
        context.clearRect(0, 0, this.size, this.size);
        if (this.wheel.complete && this.wheel.width > 0)
            context.drawImage(this.wheel, half - this.wheelRadius, half - this.wheelRadius, 2 * this.wheelRadius,
                              2 * this.wheelRadius);
        // The brightness arc on the right, dark at the bottom and bright at the top.
        var steps = 64;
        for (var i = 0; i < steps; ++i) {
            var a0 = -Math.PI / 2 + Math.PI * i / steps;
            var a1 = -Math.PI / 2 + Math.PI * (i + 1) / steps + 0.01;
            var hsv = Colour.rgbToHsv(this.rgba[0], this.rgba[1], this.rgba[2]);
            var rgb = Colour.hsvToRgb(hsv.h, hsv.s, (i + 0.5) / steps);
            context.beginPath();
            context.arc(half, half, this.arcOuter, -a1, -a0, false);
            context.arc(half, half, this.arcInner, -a0, -a1, true);
            context.closePath();
            context.fillStyle = Colour.toCss(rgb.r, rgb.g, rgb.b);
            context.fill();
        }
    }
});

// A text box with an Update button.
Gui.classes.String = Control.extend({
    build: function (desc) {
        this.input = $('<input type="text">').attr("id", this.id + "_text").val(desc.value || "");
        var button = $("<button></button>").attr("id", this.id + "_update").text("Update");
        this.box.append(this.input).append(button);
        var self = this;
        button.on("click", function () {
            self.send(self.input.val());
        });
        this.input.on("keydown", function (event) {
            if (event.which === 13)
                self.send(self.input.val());
        });
    }
});

// Shows ON or OFF; sends "true" or "false".
Gui.classes.Toggle = Control.extend({
    build: function (desc) {
        this.on = desc.value === "true" || parseFloat(desc.value) > 0;
        this.button = $("<button></button>").attr("id", this.id + "_toggle");
        this.box.append(this.button);
        this.show();
        var self = this;
        this.button.on("click", function () {
            self.on = !self.on;
            self.show();
            self.send(self.on ? "true" : "false");
        });
    },
    show: function () {
        this.button.text(this.on ? "ON" : "OFF");
        if (this.on)
            this.button.addClass("selected");
        else
            this.button.removeClass("selected");
    }
});

// One button per option; sends the option's position.
Gui.classes.Enum = Control.extend({
    build: function (desc) {
        var options = desc.enums || [];
        this.buttons = [];
        var selected = parseInt(desc.value, 10);
        var self = this;
        for (var i = 0; i < options.length; ++i) {
            var button = $("<button></button>").attr("id", this.id + "_" + i).text(options[i]);
            this.box.append(button);
            this.buttons.push(button);
            button.on("click", (function (position) {
                return function () {
                    self.select(position);
                    self.send(position);
                };
            })(i));
        }
        this.select(selected);
    },
    select: function (position) {
        for (var i = 0; i < this.buttons.length; ++i) {
            if (i === position)
                this.buttons[i].addClass("selected");
            else
                this.buttons[i].removeClass("selected");
        }
    }
});

// A resource choice: the same buttons, "None" first.
Gui.classes.Resource = Gui.classes.Enum.extend({});

// Sends "true" when pressed.
Gui.classes.Button = Control.extend({
    build: function (desc) {
        var button = $("<button></button>").attr("id", this.id + "_button").text(desc.name);
        this.box.append(button);
        var self = this;
        button.on("click", function () {
            self.send("true");
        });
    }
});

// A heading between controls; sends nothing.
Gui.classes.Title = Control.extend({
    build: function (desc) {}
});
