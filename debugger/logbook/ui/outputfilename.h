#pragma once

#include <QString>

// The default name of the report an offline session writes when the command
// line named none: "<program>_<n>p_[<nodes>n_][<threads>t_]<yyyy-MM-dd_hh-mm>"
// with ".html", or "_1.html", "_2.html"... when that exists, relative to the
// current working directory. The name is reserved by creating the file (empty)
// exclusively, so two runs started in the same minute never share a report.
QString generateOutputFilename();
