/*
 * Holds the texts that readers match and writers emit, so changing a value changes the file form
 * and, where it is also a key, the variant map. The group and source readers skip an element whose
 * text they do not know instead of failing, so files written with an older text would lose that
 * value.
 */
#pragma once

// The element, attribute and value texts of the metric definition files,
// shared by their readers and writers and by the catalogue's variant map.
// Compared exactly and case-sensitively.
namespace MetricDefinitionsXMLstrings {

constexpr const char *VERSION = "version";
constexpr const char *METRIC_DEFINITIONS = "metricdefinitions";
constexpr const char *METRIC_GROUP = "metricGroup";
// Inside a metricGroup this is an empty element that carries just a ref attribute, the id of a
// member metric.
constexpr const char *METRIC = "metric";
constexpr const char *SOURCE = "source";
constexpr const char *ID = "id";
constexpr const char *REF = "ref";
constexpr const char *NAME = "name";
constexpr const char *TYPE = "type";
constexpr const char *DATA = "data";
constexpr const char *ENABLED = "enabled";
constexpr const char *UNITS = "units";
constexpr const char *DATA_TYPE = "dataType";
constexpr const char *METRIC_DOMAIN = "domain";
constexpr const char *SPARSE = "sparse";
constexpr const char *BACKFILL = "backfill";
constexpr const char *ONE_PER_NODE = "onePerNode";
constexpr const char *DERIVATIVE = "derivative";
constexpr const char *DIVIDE_BY_SAMPLE_TIME = "divideBySampleTime";
constexpr const char *CUSTOM_DATA = "customData";
constexpr const char *FUNCTION_NAME = "functionName";
constexpr const char *INIT_FUNCTION_NAME = "initFunctionName";
constexpr const char *DISPLAY = "display";
constexpr const char *DISPLAY_NAME = "displayName";
constexpr const char *DISPLAY_UNITS = "displayUnits";
constexpr const char *DISPLAY_FACTOR = "displayFactor";
constexpr const char *AUTO_DISPLAY_FACTOR = "autoDisplayFactor";
constexpr const char *SIGNIFICANT_FIGURES = "significantFigures";
constexpr const char *DECIMAL_PLACES = "decimalPlaces";
constexpr const char *DESCRIPTION = "description";
constexpr const char *COLOUR = "colour";
constexpr const char *WIDGET_COLOUR = "widgetColour";
constexpr const char *BYTES_IN_SI = "bytesInSI";
constexpr const char *NORMALIZE_PERCENTAGES_TO_CORES_PER_PROCESS
    = "normalizePercentagesToCoresPerProcess";
constexpr const char *CLAMP_PERCENTAGES = "clampPercentages";
constexpr const char *ACCUMULATE = "accumulate";
constexpr const char *REL = "rel";
constexpr const char *INTEGRAL = "integral";
// Variant map only.
constexpr const char *REL_INTEGRAL = "rel_integral";
constexpr const char *CONFIGURATION_FILE = "configFile";
constexpr const char *ENVIRONMENT_VARIABLE_ATTRIBUTE = "env";
constexpr const char *FILENAME_ATTRIBUTE = "file";
constexpr const char *SHARED_LIBRARY = "sharedLibrary";
// The file has one such element for each library, while the variant map holds them as one string
// list under this key.
constexpr const char *PRELOAD = "preload";
// Wraps start and stop in the file; the variant map has no such level and keeps both beside the
// source's other keys.
constexpr const char *FUNCTION_LIST = "functions";
// As a map key this lies in the same flat map as the entries of the source's data item, so the two
// must not share a text.
constexpr const char *PROFILING_START_FUNCTION_NAME = "start";
constexpr const char *PROFILING_STOP_FUNCTION_NAME = "stop";
constexpr const char *ENABLED_ALWAYS = "always";
constexpr const char *ENABLED_DEFAULT_YES = "default_yes";
constexpr const char *ENABLED_DEFAULT_NO = "default_no";
constexpr const char *ENABLED_NEVER = "never";

} // namespace MetricDefinitionsXMLstrings
