/* The report's own script: collapsible toggles, the expand and collapse
 * links, highlighted crashed frames, and the leak report's tooltips,
 * backtraces and segment selection. The report's attributes call these
 * functions by name. */
function decorate(elem, entity) {
    var html = $(elem).html();
    $(elem).html(entity + html.substring(1));
}

function visible(elem, show) {
    decorate(elem, show ? "&#x25BC;" : "&#x25B6;");
    if (show)
        $(elem).next().show();
    else
        $(elem).next().hide();
}

function toggle(elem, show) {
    $(elem).off("click");
    visible(elem, show);
    $(elem).click(function () { toggle(elem, !show); });
}

function highlightCrash() {
    $(".crashed").each(function () {
        var parent = $(this).parent();
        parent.children().css("background-color", "#F6F7C6");
        $(this).css({ "color": "red", "font-weight": "bold" });
        parent.find("div.toggle").each(function () { toggle(this, true); });
    });
}

function toggleTable(id) {
    var wasHidden = document.getElementById(id).style.display !== "block";
    $(".BacktraceDiv").hide();
    if (wasHidden)
        document.getElementById(id).style.display = "block";
}

function createTooltip(id, html) {
    $("<div/>", { id: id, "class": "Tooltip" }).html(html).appendTo("body");
}

function moveTooltip(id, event) {
    var tip = $("#" + id);
    tip.css({ left: (event.clientX + 2) + "px",
              top: (event.clientY - tip.outerHeight() - 2) + "px" });
}

function destroyTooltip(id) {
    $("#" + id).remove();
}

var selectedSegmentId = null;

function segmentClasses(segCount) {
    var classes = [];
    for (var i = 0; i < segCount; ++i)
        classes.push(".LeakTableSegment" + i);
    return classes;
}

function greyOutSegments(except, segCount) {
    if (selectedSegmentId !== null)
        return;
    var classes = segmentClasses(segCount);
    for (var i = 0; i < classes.length; ++i) {
        if (i !== except)
            $(classes[i]).css("background-color", "#dddddd");
    }
}

function restoreSegments(segCount) {
    if (selectedSegmentId !== null)
        return;
    $(segmentClasses(segCount).join(",")).css("background-color", "");
}

function selectSegment(id, segCount) {
    if (selectedSegmentId !== null) {
        var same = selectedSegmentId === id;
        selectedSegmentId = null;
        restoreSegments(segCount);
        if (same)
            return;
    }
    var classes = segmentClasses(segCount);
    var number = -1;
    for (var i = 0; i < classes.length; ++i) {
        $(classes[i]).each(function () {
            if (this.id !== id)
                $(this).css("background-color", "#dddddd");
            else
                number = i;
        });
    }
    $("#LeakTableLegendSegment" + number).css("background-color", "");
    selectedSegmentId = id;
}

$(document).ready(function () {
    $("div.toggle").each(function () {
        $(this).css("cursor", "pointer");
        toggle(this, $(this).hasClass("toggle_start_expanded"));
    });
    $("p#expand-bar").show();
    $("#expand-all").click(function (event) {
        event.preventDefault();
        $("div.toggle").each(function () { toggle(this, true); });
    });
    $("#collapse-all").click(function (event) {
        event.preventDefault();
        $("div.toggle").each(function () { toggle(this, false); });
    });
    $("td.toggle-row").each(function () {
        if ($(this).parent().find("div.toggle").length > 0)
            $(this).css("cursor", "pointer");
    });
    $(".toggle-row").click(function (event) {
        var row = $(this).closest("tr");
        var anyHidden = row.find("div.toggle").next(":hidden").length > 0;
        row.find("div.toggle").each(function () { toggle(this, anyHidden); });
        event.stopPropagation();
        return false;
    });
    $(".toggle-row").css("cursor", "pointer");
    highlightCrash();
});
