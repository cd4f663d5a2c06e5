/* The summary report library's C interface: create a report from the text of
 * a report definition, store metric values, the dominant metric and advice,
 * and read back its error. Every function accepts a null handle; strings are
 * zero-terminated UTF-8, owned by the caller when passed in and by the
 * library when returned. The integer results are the report's result codes:
 * 0 is success. */
#ifndef STRIX_YARDSTICK_H
#define STRIX_YARDSTICK_H

#if defined(_WIN32)
#define YARDSTICK_EXPORT __declspec(dllexport)
#else
#define YARDSTICK_EXPORT __attribute__((visibility("default")))
#endif

/* The handle is the library's C++ class. C names it both yardstick and
 * struct yardstick; the prototypes carry no tag, which C++ would find at odds
 * with the class. */
#ifdef __cplusplus
class yardstick;
extern "C" {
#else
typedef struct yardstick yardstick;
#endif

/* The metric ids of the application details. */
YARDSTICK_EXPORT extern const char *const ZORVANE_APPLICATION_DETAIL_EXE_NAME;
YARDSTICK_EXPORT extern const char *const ZORVANE_APPLICATION_DETAIL_COMMAND_LINE;
YARDSTICK_EXPORT extern const char *const ZORVANE_APPLICATION_DETAIL_NUM_PROCESSES;
YARDSTICK_EXPORT extern const char *const ZORVANE_APPLICATION_DETAIL_NUM_NODES;
YARDSTICK_EXPORT extern const char *const ZORVANE_APPLICATION_DETAIL_HOST_NAME;
YARDSTICK_EXPORT extern const char *const ZORVANE_APPLICATION_DETAIL_START_DATE;
YARDSTICK_EXPORT extern const char *const ZORVANE_APPLICATION_DETAIL_TIME;
YARDSTICK_EXPORT extern const char *const ZORVANE_APPLICATION_DETAIL_EXE_PATH;
YARDSTICK_EXPORT extern const char *const ZORVANE_APPLICATION_DETAIL_NOTES;
YARDSTICK_EXPORT extern const char *const ZORVANE_APPLICATION_DETAIL_PROFILED_RANKS;

/* A report made from the definition text, NULL only when memory is short.
 * A null or invalid text gives a report in error: test yardstick_has_error. */
YARDSTICK_EXPORT yardstick *yardstick_create(const char *xml);
YARDSTICK_EXPORT void yardstick_free(yardstick *report);
/* 1 when the report is in error or the handle is null. */
YARDSTICK_EXPORT int yardstick_has_error(const yardstick *report);
/* NULL when there is no error; valid until the error changes. */
YARDSTICK_EXPORT const char *yardstick_error_message(const yardstick *report);

YARDSTICK_EXPORT int yardstick_set_value_double(yardstick *report, const char *metricId,
                                                double value);
YARDSTICK_EXPORT int yardstick_set_value_int(yardstick *report, const char *metricId, int value);
YARDSTICK_EXPORT int yardstick_set_value_string(yardstick *report, const char *metricId,
                                                const char *value);
YARDSTICK_EXPORT int yardstick_set_dominant_metric(yardstick *report, const char *metricId);
/* Advice is a small HTML snippet of text and block elements. */
YARDSTICK_EXPORT int yardstick_set_summary_entry_advice(yardstick *report, const char *entryId,
                                                        const char *advice);
YARDSTICK_EXPORT int yardstick_set_dominant_metric_advice(yardstick *report, const char *advice);
YARDSTICK_EXPORT int yardstick_set_section_advice(yardstick *report, const char *sectionId,
                                                  const char *advice);

/* Not provided: they warn and do nothing. */
YARDSTICK_EXPORT int yardstick_write_html(yardstick *const report, char **out);
YARDSTICK_EXPORT const char *yardstick_library_id_string(void);

#ifdef __cplusplus
}
#endif

#endif
