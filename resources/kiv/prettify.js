/* A small source highlighter for the report's listings: marks comments,
 * strings, numbers, key words and type words, and numbers the lines of a
 * "pre.prettyprint" whose class holds "linenums:N" from N. Languages other
 * than the C family register with PR.registerLangHandler and are chosen by
 * a "lang-NAME" class. */
(function (window) {
    "use strict";
    var handlers = {};
    var cFamily = {
        keywords: ["auto", "break", "case", "catch", "class", "const", "continue", "default",
            "delete", "do", "else", "enum", "extern", "for", "goto", "if", "inline", "namespace",
            "new", "private", "protected", "public", "return", "sizeof", "static", "struct",
            "switch", "template", "this", "throw", "try", "typedef", "union", "using",
            "virtual", "volatile", "while"],
        types: ["bool", "char", "double", "float", "int", "long", "short", "signed",
            "unsigned", "void", "size_t"],
        lineComment: /^(\/\/.*)/,
        blockComment: true,
        caseless: false
    };

    function escapeHtml(s) {
        return s.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
    }

    function span(cls, s) {
        return "<span class=\"" + cls + "\">" + escapeHtml(s) + "</span>";
    }

    function highlightLine(line, lang, state) {
        var out = "";
        var rest = line;
        var m;
        while (rest.length > 0) {
            if (state.inComment) {
                var end = rest.indexOf("*/");
                if (end < 0) { out += span("com", rest); return out; }
                out += span("com", rest.substring(0, end + 2));
                rest = rest.substring(end + 2);
                state.inComment = false;
                continue;
            }
            if (lang.blockComment && rest.indexOf("/*") === 0) {
                state.inComment = true;
                continue;
            }
            if ((m = lang.lineComment.exec(rest)) !== null) {
                out += span("com", m[1]);
                rest = rest.substring(m[1].length);
                continue;
            }
            if ((m = /^("(?:[^"\\]|\\.)*"?|'(?:[^'\\]|\\.)*'?)/.exec(rest)) !== null) {
                out += span("str", m[1]);
                rest = rest.substring(m[1].length);
                continue;
            }
            if ((m = /^([0-9][0-9a-zA-Z_.]*)/.exec(rest)) !== null) {
                out += span("lit", m[1]);
                rest = rest.substring(m[1].length);
                continue;
            }
            if ((m = /^([A-Za-z_][A-Za-z_0-9]*)/.exec(rest)) !== null) {
                var word = lang.caseless ? m[1].toLowerCase() : m[1];
                if (lang.keywords.indexOf(word) >= 0) out += span("kwd", m[1]);
                else if (lang.types.indexOf(word) >= 0) out += span("typ", m[1]);
                else out += escapeHtml(m[1]);
                rest = rest.substring(m[1].length);
                continue;
            }
            out += escapeHtml(rest.charAt(0));
            rest = rest.substring(1);
        }
        return out;
    }

    function languageOf(classes) {
        for (var i = 0; i < classes.length; ++i) {
            if (classes[i].indexOf("lang-") === 0 && handlers[classes[i].substring(5)])
                return handlers[classes[i].substring(5)];
        }
        return cFamily;
    }

    function prettyPrint() {
        var listings = window.document.querySelectorAll("pre.prettyprint");
        for (var i = 0; i < listings.length; ++i) {
            var pre = listings[i];
            if (pre.getAttribute("data-pretty") === "done") continue;
            var classes = pre.className.split(/\s+/);
            var first = -1;
            for (var c = 0; c < classes.length; ++c) {
                var n = /^linenums:(-?[0-9]+)$/.exec(classes[c]);
                if (n !== null) first = parseInt(n[1], 10);
            }
            var lang = languageOf(classes);
            var lines = pre.textContent.split("\n");
            if (lines.length > 1 && lines[lines.length - 1] === "") lines.pop();
            var state = { inComment: false };
            var html = [];
            for (var l = 0; l < lines.length; ++l)
                html.push(highlightLine(lines[l], lang, state));
            if (first >= 0) {
                pre.innerHTML = "<ol class=\"linenums\" start=\"" + first + "\"><li>"
                    + html.join("</li><li>") + "</li></ol>";
            } else {
                pre.innerHTML = html.join("\n");
            }
            pre.setAttribute("data-pretty", "done");
        }
    }

    window.PR = {
        // lang: { keywords, types, lineComment (a regular expression whose
        // first group is the comment), blockComment, caseless }
        registerLangHandler: function (lang, names) {
            for (var i = 0; i < names.length; ++i) handlers[names[i]] = lang;
        },
        prettyPrint: prettyPrint
    };
    window.prettyPrint = prettyPrint;
})(window);
