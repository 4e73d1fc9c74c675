// Classes by extension: Class.extend({ init: function () { ... }, ... }) makes a class whose
// prototype holds the given methods; a method that overrides one of the base class calls
// the overridden one as this._super(...).
(function (global) {
    var building = false;
    var usesSuper = /\b_super\b/;

    function Class() {}

    function wrap(name, method, inherited) {
        return function () {
            var saved = this._super;
            this._super = inherited;
            try {
                return method.apply(this, arguments);
            } finally {
                this._super = saved;
            }
        };
    }

    Class.extend = function (members) {
        var base = this.prototype;
        building = true;
        var prototype = new this();
        building = false;
        for (var name in members) {
            if (!members.hasOwnProperty(name))
                continue;
            var member = members[name];
            if (typeof member === "function" && typeof base[name] === "function" && usesSuper.test(member.toString()))
                prototype[name] = wrap(name, member, base[name]);
            else
                prototype[name] = member;
        }
        function Made() {
            if (!building && this.init)
                this.init.apply(this, arguments);
        }
        Made.prototype = prototype;
        Made.prototype.constructor = Made;
        Made.extend = Class.extend;
        return Made;
    };

    global.Class = Class;
})(this);
