// Writes a C++ source holding the compiled form of each report template, as
// the report engine's own Handlebars would compile it at run time, so a fresh
// process renders without parsing them. Reads only the files it is given.
//
// usage: node precompiletemplates.js OUTPUT.cpp ENGINE_SCRIPT... -- TEMPLATE...
"use strict";
const fs = require("fs");
const vm = require("vm");

const args = process.argv.slice(2);
const output = args.shift();
const separator = args.indexOf("--");
const scripts = args.slice(0, separator);
const templates = args.slice(separator + 1);

// Read as the engine reads them: UTF-8 up to the first NUL, line ends as "\n".
function readText(path) {
    let text = fs.readFileSync(path, "utf8");
    const nul = text.indexOf("\0");
    if (nul >= 0)
        text = text.slice(0, nul);
    return text.replace(/\r\n/g, "\n");
}

const context = vm.createContext({console: console});
for (const script of scripts)
    vm.runInContext(readText(script), context, {filename: script});
const engine = context.ReportEngine;
const env = engine.engines.text;

// The template and its conversions to either format: the engine compiles a
// conversion when the other format has no template of that name.
const sources = new Set();
for (const path of templates) {
    const source = readText(path);
    sources.add(source);
    sources.add(engine.htmlPartialToText(source));
    sources.add(engine.textPartialToHtml(source));
}

const templateCodes = {};
for (const source of Array.from(sources).sort()) {
    // One that does not parse fails at run time with the engine's own message.
    try {
        templateCodes[source] = env.precompile(source);
    } catch (error) {
    }
}
const bytes = Buffer.from(JSON.stringify(templateCodes), "utf8");

let lines = [];
for (let i = 0; i < bytes.length; i += 24)
    lines.push("    " + Array.from(bytes.subarray(i, i + 24), b => b + ",").join(""));
const text = "// Generated from the report templates; do not edit.\n"
    + "#include <cstddef>\n\n"
    + "namespace zorvane {\n\n"
    + "extern const char precompiledTemplates[];\n"
    + "extern const std::size_t precompiledTemplatesSize;\n\n"
    + "const char precompiledTemplates[] = {\n" + lines.join("\n") + "\n    0};\n"
    + "const std::size_t precompiledTemplatesSize = " + bytes.length + ";\n\n"
    + "} // namespace zorvane\n";
fs.writeFileSync(output + ".tmp", text);
fs.renameSync(output + ".tmp", output);
