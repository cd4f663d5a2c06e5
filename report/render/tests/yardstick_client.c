/* An outside program of the report library: C11, the installed header and
 * the shared library only. Fills a report from the definition file given as
 * its argument and checks each answer; prints the first mismatch and fails. */
#include "report/render/capi/yardstick.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Counts the mismatches. A failed check does not stop the run, and main() turns a count above zero
   into exit code 1. */
static int failures = 0;

static void expectCode(int line, int actual, int expected)
{
    if (actual != expected) {
        fprintf(stderr, "line %d: code %d, expected %d\n", line, actual, expected);
        ++failures;
    }
}

/* If either text is null the pointers are compared, so null equals only null and differs from an
   empty string. Otherwise the characters are compared. Null is printed as "(null)" because %s must
   not be given a null pointer. */
static void expectText(int line, const char *actual, const char *expected)
{
    if (!actual || !expected ? actual != expected : strcmp(actual, expected) != 0) {
        fprintf(stderr, "line %d: text \"%s\", expected \"%s\"\n", line, actual ? actual : "(null)",
                expected ? expected : "(null)");
        ++failures;
    }
}

/* These are macros so that __LINE__ gives the line of the check and not a line inside the helper. */
#define CODE(actual, expected) expectCode(__LINE__, (actual), (expected))
#define TEXT(actual, expected) expectText(__LINE__, (actual), (expected))

/* Reads the file in binary mode, so that the size from ftell() equals the number of bytes read,
   and adds the zero byte that a C string needs. The caller frees the result; null means that the
   file could not be opened or read. */
static char *readFile(const char *path)
{
    FILE *file = fopen(path, "rb");
    if (!file)
        return NULL;
    fseek(file, 0, SEEK_END);
    long size = ftell(file);
    fseek(file, 0, SEEK_SET);
    char *text = malloc((size_t)size + 1);
    if (text && fread(text, 1, (size_t)size, file) != (size_t)size) {
        free(text);
        text = NULL;
    }
    if (text)
        text[size] = '\0';
    fclose(file);
    return text;
}

int main(int argc, char **argv)
{
    /* Exit code 2 means that the checks never ran, 1 that some of them failed. */
    if (argc != 2) {
        fprintf(stderr, "usage: yardstick_client <report definition>\n");
        return 2;
    }
    char *xml = readFile(argv[1]);
    if (!xml) {
        fprintf(stderr, "cannot read %s\n", argv[1]);
        return 2;
    }

    /* A null definition gives a report in error. */
    struct yardstick *broken = yardstick_create(NULL);
    /* The handle is real even though it is in error: it carries its own message and has to be
       freed. */
    CODE(yardstick_has_error(broken), 1);
    TEXT(yardstick_error_message(broken), "xml layout buffer pointer is null");
    yardstick_free(broken);

    /* A null handle is answered everywhere. */
    CODE(yardstick_has_error(NULL), 1);
    CODE(yardstick_set_value_double(NULL, "compute", 1.0), 2);
    CODE(yardstick_set_value_int(NULL, "compute", 1), 2);
    /* The null handle is noticed before the null value, which on a valid handle gives 11. */
    CODE(yardstick_set_value_string(NULL, "compute", NULL), 2);
    CODE(yardstick_set_dominant_metric(NULL, "compute"), 2);
    CODE(yardstick_set_summary_entry_advice(NULL, "compute", "x"), 2);
    CODE(yardstick_set_dominant_metric_advice(NULL, "x"), 2);
    CODE(yardstick_set_section_advice(NULL, "cpu", "x"), 2);
    yardstick_free(NULL);
    /* Only the first 22 characters are compared, the length of the expected text, so the message
       may go on after them. */
    if (strncmp(yardstick_error_message(NULL), "yardstick pointer null", 22) != 0)
        ++failures;

    struct yardstick *report = yardstick_create(xml);
    CODE(yardstick_has_error(report), 0);
    /* A report without an error answers with null, not with an empty string. */
    TEXT(yardstick_error_message(report), NULL);
    CODE(yardstick_set_value_double(report, "compute", 73.2), 0);
    CODE(yardstick_set_value_string(report, ZORVANE_APPLICATION_DETAIL_EXE_NAME, "wave_c"), 0);
    CODE(yardstick_set_value_int(report, ZORVANE_APPLICATION_DETAIL_NUM_PROCESSES, 4), 0);
    CODE(yardstick_set_dominant_metric(report, "compute"), 0);
    CODE(yardstick_set_summary_entry_advice(report, "compute", "Vectorise <b>more</b>."), 0);
    CODE(yardstick_set_dominant_metric_advice(report, "<p>All good.</p>"), 0);
    CODE(yardstick_set_section_advice(report, "cpu", "Slot one."), 0);
    yardstick_free(report);

    /* A declared metric is a double. */
    report = yardstick_create(xml);
    /* An int is not converted to the declared double: the types have to match. */
    CODE(yardstick_set_value_int(report, "compute", 3), 10);
    const char *message = yardstick_error_message(report);
    if (!message || !strstr(message, "to a \"int\""))
        ++failures;
    /* Once in error, nothing changes. */
    CODE(yardstick_set_value_double(report, "compute", 1.0), 12);
    /* The pointer and the text are both unchanged, so the refused call has not overwritten the
       message of the first error. */
    if (yardstick_error_message(report) != message || !strstr(message, "\"int\""))
        ++failures;
    yardstick_free(report);

    /* An error stays with its handle and later setters then return 12, so most of the cases below
       start with a new report. */
    report = yardstick_create(xml);
    CODE(yardstick_set_value_string(report, "compute", "x"), 10);
    if (!strstr(yardstick_error_message(report), "to a \"QString\""))
        ++failures;
    yardstick_free(report);

    report = yardstick_create(xml);
    CODE(yardstick_set_value_int(report, ZORVANE_APPLICATION_DETAIL_NUM_PROCESSES, 0), 9);
    yardstick_free(report);

    report = yardstick_create(xml);
    /* The byte 0xff never occurs in UTF-8. The blank after it matters in C, where a hex escape
       takes in all hex digits that follow, and the b of "byte" is one. */
    CODE(yardstick_set_section_advice(report, "cpu", "bad \xff byte"), 8);
    TEXT(yardstick_error_message(report), "invalid UTF-8 sequence found in advice string");
    yardstick_free(report);

    report = yardstick_create(xml);
    /* Code 8 stands for bad UTF-8 and for refused HTML alike; only the message tells them apart. */
    CODE(yardstick_set_dominant_metric_advice(report, "x & <script>alert(1)</script>"), 8);
    TEXT(yardstick_error_message(report), "invalid HTML sequence found in advice string");
    yardstick_free(report);

    report = yardstick_create(xml);
    /* The b element was accepted above, so here it is the onclick attribute that is refused. */
    CODE(yardstick_set_summary_entry_advice(report, "compute", "<b onclick=\"x()\">y</b>"), 8);
    yardstick_free(report);

    report = yardstick_create(xml);
    CODE(yardstick_set_section_advice(report, "none", "x"), 5);
    TEXT(yardstick_error_message(report), "subsection with ID \"none\" was not found");
    yardstick_free(report);

    report = yardstick_create(xml);
    CODE(yardstick_set_value_string(report, "compute", NULL), 11);
    TEXT(yardstick_error_message(report), "null metric value found");
    /* A null value does not block the handle: this call is still examined and gives 8, not 12. The
       text is a lead byte without its second byte, and it is refused before the type of the metric
       is looked at. */
    CODE(yardstick_set_value_string(report, "compute", "\xc3"), 8);
    TEXT(yardstick_error_message(report), "invalid UTF-8 sequence found in metric value");
    CODE(yardstick_set_dominant_metric(report, "compute"), 12);
    yardstick_free(report);

    report = yardstick_create(xml);
    CODE(yardstick_set_value_double(report, "bad\xfe", 1.0), 8);
    TEXT(yardstick_error_message(report), "invalid UTF-8 sequence found in metric name");
    yardstick_free(report);

    /* Well-formed XML is not enough. Without the content of a report definition the handle is in
       error. */
    report = yardstick_create("<report/>");
    CODE(yardstick_has_error(report), 1);
    yardstick_free(report);

    CODE(yardstick_write_html(NULL, NULL), 1);
    TEXT(yardstick_library_id_string(), "");

    free(xml);
    if (failures) {
        fprintf(stderr, "%d mismatches\n", failures);
        return 1;
    }
    printf("all answers as expected\n");
    return 0;
}
