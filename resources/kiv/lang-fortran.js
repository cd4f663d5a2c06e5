/* Fortran for the report's highlighter: key words and type words compared
 * without regard to case, comments from "!" to the end of the line. */
PR.registerLangHandler({
    keywords: ["allocatable", "allocate", "call", "case", "contains", "continue", "cycle",
        "deallocate", "dimension", "do", "else", "elseif", "end", "enddo", "endif", "exit",
        "function", "go", "goto", "if", "implicit", "in", "inout", "intent", "interface",
        "module", "none", "out", "parameter", "pointer", "print", "private", "program",
        "public", "read", "recursive", "result", "return", "save", "select", "stop",
        "subroutine", "target", "then", "to", "type", "use", "where", "while", "write"],
    types: ["character", "complex", "double", "precision", "integer", "logical", "real"],
    lineComment: /^(!.*)/,
    blockComment: false,
    caseless: true
}, ["f", "f90", "F", "F90", "fortran"]);
