// The leak report markup of tst_leakreportmarkup, attributes sorted by
// name, as the report writes it (UTF-8).
#pragma once

// Every blank and line break up to the closing delimiter belongs to the string, so reindenting the
// markup changes the expected value. Bars are scaled to the largest rank's total, not to each
// rank's own: rank 2 holds 9.05 kB, so rank 0's 4.00 kB segment is 4000 / 9050 = 44.1989% wide.
// One location keeps one number and colour in every row and in the legend, as "shared" does with 2
// on both ranks. The id's two numbers are rank and location: clicking LeakTableSegment2_1 toggles
// LeakStacks2_1. The 4 passed to the scripts is three locations plus segment 0, "Other".
const char expectedRanks[] = R"golden(<style type="text/css">div.LeakTableSegment1 {background-color:#d47070;}
div.LeakTableSegment2 {background-color:#70d470;}
div.LeakTableSegment3 {background-color:#7070d4;}
div.LeakTableSegment0 {background-color:#878787;}</style>
</head>
<body onload="prettyPrint()">
<h2>Leaks</h2>
<h3></h3>
<script type="text/javascript">

</script>
<h3>Memory Leak Report</h3>
<div>
<p class="note">This report shows unfreed memory allocations when the program finished executing. Clicking an item in the bar chart below will show additional details about the allocations, including where they were allocated.</p>
<div>All <a class="text-with-tooltip" onmousemove="moveTooltip('topXTooltip', event);" onmouseout="destroyTooltip('topXTooltip');" onmouseover="createTooltip('topXTooltip', '&lt;p>This is limited to the 8 ranks with the greatest memory leakage.&lt;/p>&lt;p>You can change this with the &lt;tt>--leak-report-top-ranks=X&lt;/tt> command-line option.&lt;/p>');">4 ranks</a>:</div>
<div>
<table class="LeakTable">
<thead>
<tr>
<th>
&#160;</th>
</tr>
</thead>
<tbody>
<tr>
<td>Rank</td>
<td>2:</td>
<td style="text-align:right;">9.05</td>
<td style="text-align:left;">kB</td>
<td style="width:100%;">
<div style="display:flex;">
<div style="float:left;width:66.2983%;min-width:6px;">
<div class="LeakTableSegment1" id="LeakTableSegment2_1" onclick="toggleTable('LeakStacks2_1');selectSegment(this.id, 4);" onmousemove="moveTooltip('leaksTableTooltip', event);" onmouseout="restoreSegments(4);destroyTooltip('leaksTableTooltip');" onmouseover="greyOutSegments(1, 4);createTooltip('leaksTableTooltip', '6.00 kB a&amp;lt;b&amp;gt;&amp;amp;c');" style="cursor: pointer;; margin-right:3px;">
&#160;</div>
</div>
<div style="float:left;width:33.1492%;min-width:6px;">
<div class="LeakTableSegment2" id="LeakTableSegment2_2" onclick="toggleTable('LeakStacks2_2');selectSegment(this.id, 4);" onmousemove="moveTooltip('leaksTableTooltip', event);" onmouseout="restoreSegments(4);destroyTooltip('leaksTableTooltip');" onmouseover="greyOutSegments(2, 4);createTooltip('leaksTableTooltip', '3.00 kB shared');" style="cursor: pointer;; margin-right:3px;">
&#160;</div>
</div>
<div style="float:left;width:0.552486%;min-width:6px;">
<div class="LeakTableSegment0" id="LeakTableSegment2_0" onclick="toggleTable('LeakStacks2_0');selectSegment(this.id, 4);" onmousemove="moveTooltip('leaksTableTooltip', event);" onmouseout="restoreSegments(4);destroyTooltip('leaksTableTooltip');" onmouseover="greyOutSegments(0, 4);createTooltip('leaksTableTooltip', '50 B');" style="; margin-right:3px;">
&#160;</div>
</div>
</div>
</td>
</tr>
<tr>
<td>Rank</td>
<td>0:</td>
<td style="text-align:right;">6.20</td>
<td style="text-align:left;">kB</td>
<td style="width:100%;">
<div style="display:flex;">
<div style="float:left;width:44.1989%;min-width:6px;">
<div class="LeakTableSegment2" id="LeakTableSegment0_2" onclick="toggleTable('LeakStacks0_2');selectSegment(this.id, 4);" onmousemove="moveTooltip('leaksTableTooltip', event);" onmouseout="restoreSegments(4);destroyTooltip('leaksTableTooltip');" onmouseover="greyOutSegments(2, 4);createTooltip('leaksTableTooltip', '4.00 kB shared (no backtraces available)');" style="; margin-right:3px;">
&#160;</div>
</div>
<div style="float:left;width:16.5746%;min-width:6px;">
<div class="LeakTableSegment3" id="LeakTableSegment0_3" onclick="toggleTable('LeakStacks0_3');selectSegment(this.id, 4);" onmousemove="moveTooltip('leaksTableTooltip', event);" onmouseout="restoreSegments(4);destroyTooltip('leaksTableTooltip');" onmouseover="greyOutSegments(3, 4);createTooltip('leaksTableTooltip', '1.50 kB λ solo');" style="cursor: pointer;; margin-right:3px;">
&#160;</div>
</div>
<div style="float:left;width:7.73481%;min-width:6px;">
<div class="LeakTableSegment0" id="LeakTableSegment0_0" onclick="toggleTable('LeakStacks0_0');selectSegment(this.id, 4);" onmousemove="moveTooltip('leaksTableTooltip', event);" onmouseout="restoreSegments(4);destroyTooltip('leaksTableTooltip');" onmouseover="greyOutSegments(0, 4);createTooltip('leaksTableTooltip', '700 B');" style="; margin-right:3px;">
&#160;</div>
</div>
</div>
</td>
</tr>
</tbody>
</table>
<div class="Across" style="width:2%;">
&#160;</div>
<table class="LeakTableLegend">
<thead>
<tr>
<th>Legend</th>
</tr>
</thead>
<tbody>
<tr>
<td>
<div class="LeakTableSegment1" id="LeakTableLegendSegment1" onmouseout="restoreSegments(4);" onmouseover="greyOutSegments(1, 4);">
&#160;</div>
</td>
<td>a&lt;b>&amp;c</td>
</tr>
<tr>
<td>
<div class="LeakTableSegment2" id="LeakTableLegendSegment2" onmouseout="restoreSegments(4);" onmouseover="greyOutSegments(2, 4);">
&#160;</div>
</td>
<td>shared</td>
</tr>
<tr>
<td>
<div class="LeakTableSegment3" id="LeakTableLegendSegment3" onmouseout="restoreSegments(4);" onmouseover="greyOutSegments(3, 4);">
&#160;</div>
</td>
<td>λ solo</td>
</tr>
<tr>
<td>
<div class="LeakTableSegment0" id="LeakTableLegendSegment0" onmouseout="restoreSegments(4);" onmouseover="greyOutSegments(0, 4);">
&#160;</div>
</td>
<td>
<a class="text-with-tooltip" onmousemove="moveTooltip('otherTooltip', event);" onmouseout="destroyTooltip('otherTooltip');" onmouseover="createTooltip('otherTooltip', '&lt;p>This is limited to the 10 locations with the greatest memory leakage.&lt;/p>&lt;p>You can change this with the &lt;tt>--leak-report-top-locations=Y&lt;/tt> command-line option.&lt;/p>&lt;p>For each process, locations with an allocation size lower than 1% of the largest total are counted in the \'Other\' segment.&lt;/p>&lt;p>You may configure this tolerance by setting &lt;tt>STRIX_LEAK_REPORT_MIN_SEGMENT&lt;/tt>.');">Other</a>
</td>
</tr>
</tbody>
</table>
</div>
<div style="clear: both;">
&#160;</div>
<p id="leakReportExportLink">Allocation data can also be <a class="interactiveLink" onclick="document.getElementById('leakReportExportLink').style.display='none';document.getElementById('leakReportExportContainer').style.display='inline';document.getElementById('leakReportCsv').select();">exported to CSV format</a>.</p>
<div id="leakReportExportContainer" style="display:none; clear:both;">
<p class="note">The text area below contains allocation data in CSV format. This can be copy/pasted to a separate file or a spreadsheet program.</p>
<div style="width: 50%">
<textarea cols="120" id="leakReportCsv" readonly="readonly" rows="5" style="width: 100%;">rank,bytes
2,&lt;9050></textarea>
<a class="interactiveLink" onclick="document.getElementById('leakReportExportContainer').style.display='none';document.getElementById('leakReportExportLink').style.display='block';" style="float:right;">Dismiss</a>
<div style="float:right; width:2%;">
&#160;</div>
<a class="interactiveLink" onclick="document.getElementById('leakReportCsv').select();" style="float:right;">Select All</a>
</div>
</div>
<div style="clear: both;">
&#160;</div>
<div style="clear:both;">
<div class="BacktraceDiv" id="LeakStacks2_1" style="display:none;">
<p>Largest <a class="text-with-tooltip" onmousemove="moveTooltip('topZTooltip', event);" onmouseout="destroyTooltip('topZTooltip');" onmouseover="createTooltip('topZTooltip', '&lt;p>This report is limited to the 5 call paths with the greatest memory leakage.&lt;/p>&lt;p>You can change this with the &lt;tt>--leak-report-top-call-paths=Z&lt;/tt> command-line option.&lt;/p>');">2 allocation call paths</a> at [a&lt;b>&amp;c] on [rank 2]:</p>
<div class="backtrace-container">
<p>1 unfreed allocation (3.00 kB in total)</p>
<table class="backtrace">
<thead>
<tr>
<th>Function</th>
</tr>
</thead>
<tbody>
<tr>
<td>#0&#160;malloc</td>
</tr>
<tr>
<td>#1&#160;a&lt;b>&amp;c&#160;(src/a.c:4)</td>
</tr>
</tbody>
</table>
</div>
<div class="backtrace-container">
<p>2 unfreed allocations (3.00 kB in total)</p>
<table class="backtrace">
<thead>
<tr>
<th>Function</th>
</tr>
</thead>
<tbody>
<tr>
<td>#0&#160;malloc</td>
</tr>
<tr>
<td>#1&#160;a&lt;b>&amp;c&#160;(src/a.c:4)</td>
</tr>
</tbody>
</table>
</div>
</div>
<div class="BacktraceDiv" id="LeakStacks2_2" style="display:none;">
<p>Largest <a class="text-with-tooltip" onmousemove="moveTooltip('topZTooltip', event);" onmouseout="destroyTooltip('topZTooltip');" onmouseover="createTooltip('topZTooltip', '&lt;p>This report is limited to the 5 call paths with the greatest memory leakage.&lt;/p>&lt;p>You can change this with the &lt;tt>--leak-report-top-call-paths=Z&lt;/tt> command-line option.&lt;/p>');">allocation call path</a> at [shared] on [rank 2]:</p>
<div class="backtrace-container">
<p>4 unfreed allocations (3.00 kB in total)</p>
<table class="backtrace">
<thead>
<tr>
<th>Function</th>
</tr>
</thead>
<tbody>
<tr>
<td>#0&#160;malloc</td>
</tr>
<tr>
<td>#1&#160;shared&#160;(src/a.c:4)</td>
</tr>
</tbody>
</table>
</div>
</div>
<div class="BacktraceDiv" id="LeakStacks0_3" style="display:none;">
<p>Largest <a class="text-with-tooltip" onmousemove="moveTooltip('topZTooltip', event);" onmouseout="destroyTooltip('topZTooltip');" onmouseover="createTooltip('topZTooltip', '&lt;p>This report is limited to the 5 call paths with the greatest memory leakage.&lt;/p>&lt;p>You can change this with the &lt;tt>--leak-report-top-call-paths=Z&lt;/tt> command-line option.&lt;/p>');">allocation call path</a> at [λ solo] on [rank 0]:</p>
<div class="backtrace-container">
<p>3 unfreed allocations (1.50 kB in total)</p>
<table class="backtrace">
<thead>
<tr>
<th>Function</th>
</tr>
</thead>
<tbody>
<tr>
<td>#0&#160;malloc</td>
</tr>
<tr>
<td>#1&#160;λ&#160;solo&#160;(src/a.c:4)</td>
</tr>
</tbody>
</table>
</div>
</div>
</div>
</div>
</body>
</html>
)golden";

// Without ranks the row has no "Rank" cells, the call path heading names no rank, and the ids use
// 0 in the rank's place. The location's name holds an apostrophe, a backslash, angle brackets, a
// line break and an ampersand, to pin the escaping for each place. In the tooltip it passes
// through a quoted script string and then HTML: apostrophe and backslash gain a backslash, the
// line break becomes a break element, and the name is escaped twice. The legend escapes it once
// and keeps the line break. Widths: 30.00 of 31.00 kB gives 96.7742%, the remaining 1.00 kB
// 3.22581%.
const char expectedOneProcess[] = R"golden(<style type="text/css">div.LeakTableSegment1 {background-color:#d47070;}
div.LeakTableSegment0 {background-color:#878787;}</style>
</head>
<body onload="prettyPrint()">
<h2>Leaks</h2>
<h3></h3>
<script type="text/javascript">

</script>
<h3>Memory Leak Report</h3>
<div>
<p class="note">This report shows unfreed memory allocations when the program finished executing. Clicking an item in the bar chart below will show additional details about the allocations, including where they were allocated.</p>
<div>Top <a class="text-with-tooltip" onmousemove="moveTooltip('topXTooltip', event);" onmouseout="destroyTooltip('topXTooltip');" onmouseover="createTooltip('topXTooltip', '&lt;p>This is limited to the location with the greatest memory leakage.&lt;/p>&lt;p>You can change this with the &lt;tt>--leak-report-top-locations=Y&lt;/tt> command-line option.&lt;/p>&lt;p>For each process, locations with an allocation size lower than 5% of the largest total are counted in the \'Other\' segment.&lt;/p>&lt;p>You may configure this tolerance by setting &lt;tt>STRIX_LEAK_REPORT_MIN_SEGMENT&lt;/tt>.');">1 locations</a> with the greatest memory leakage:</div>
<div>
<table class="LeakTable">
<thead>
<tr>
<th>
&#160;</th>
</tr>
</thead>
<tbody>
<tr>
<td style="text-align:right;">31.00</td>
<td style="text-align:left;">kB</td>
<td style="width:100%;">
<div style="display:flex;">
<div style="float:left;width:96.7742%;min-width:6px;">
<div class="LeakTableSegment1" id="LeakTableSegment0_1" onclick="toggleTable('LeakStacks0_1');selectSegment(this.id, 2);" onmousemove="moveTooltip('leaksTableTooltip', event);" onmouseout="restoreSegments(2);destroyTooltip('leaksTableTooltip');" onmouseover="greyOutSegments(1, 2);createTooltip('leaksTableTooltip', '30.00 kB it\'s \\ &amp;lt;x&amp;gt;&lt;br />&amp;amp; y');" style="cursor: pointer;; margin-right:3px;">
&#160;</div>
</div>
<div style="float:left;width:3.22581%;min-width:6px;">
<div class="LeakTableSegment0" id="LeakTableSegment0_0" onclick="toggleTable('LeakStacks0_0');selectSegment(this.id, 2);" onmousemove="moveTooltip('leaksTableTooltip', event);" onmouseout="restoreSegments(2);destroyTooltip('leaksTableTooltip');" onmouseover="greyOutSegments(0, 2);createTooltip('leaksTableTooltip', '1.00 kB');" style="; margin-right:3px;">
&#160;</div>
</div>
</div>
</td>
</tr>
</tbody>
</table>
<div class="Across" style="width:2%;">
&#160;</div>
<table class="LeakTableLegend">
<thead>
<tr>
<th>Legend</th>
</tr>
</thead>
<tbody>
<tr>
<td>
<div class="LeakTableSegment1" id="LeakTableLegendSegment1" onmouseout="restoreSegments(2);" onmouseover="greyOutSegments(1, 2);">
&#160;</div>
</td>
<td>it's \ &lt;x>
&amp; y</td>
</tr>
<tr>
<td>
<div class="LeakTableSegment0" id="LeakTableLegendSegment0" onmouseout="restoreSegments(2);" onmouseover="greyOutSegments(0, 2);">
&#160;</div>
</td>
<td>
<a class="text-with-tooltip" onmousemove="moveTooltip('otherTooltip', event);" onmouseout="destroyTooltip('otherTooltip');" onmouseover="createTooltip('otherTooltip', '&lt;p>This is limited to the location with the greatest memory leakage.&lt;/p>&lt;p>You can change this with the &lt;tt>--leak-report-top-locations=Y&lt;/tt> command-line option.&lt;/p>&lt;p>For each process, locations with an allocation size lower than 5% of the largest total are counted in the \'Other\' segment.&lt;/p>&lt;p>You may configure this tolerance by setting &lt;tt>STRIX_LEAK_REPORT_MIN_SEGMENT&lt;/tt>.');">Other</a>
</td>
</tr>
</tbody>
</table>
</div>
<div style="clear: both;">
&#160;</div>
<p id="leakReportExportLink">Allocation data can also be <a class="interactiveLink" onclick="document.getElementById('leakReportExportLink').style.display='none';document.getElementById('leakReportExportContainer').style.display='inline';document.getElementById('leakReportCsv').select();">exported to CSV format</a>.</p>
<div id="leakReportExportContainer" style="display:none; clear:both;">
<p class="note">The text area below contains allocation data in CSV format. This can be copy/pasted to a separate file or a spreadsheet program.</p>
<div style="width: 50%">
<textarea cols="120" id="leakReportCsv" readonly="readonly" rows="5" style="width: 100%;">rank,bytes
2,&lt;9050></textarea>
<a class="interactiveLink" onclick="document.getElementById('leakReportExportContainer').style.display='none';document.getElementById('leakReportExportLink').style.display='block';" style="float:right;">Dismiss</a>
<div style="float:right; width:2%;">
&#160;</div>
<a class="interactiveLink" onclick="document.getElementById('leakReportCsv').select();" style="float:right;">Select All</a>
</div>
</div>
<div style="clear: both;">
&#160;</div>
<div style="clear:both;">
<div class="BacktraceDiv" id="LeakStacks0_1" style="display:none;">
<p>Largest <a class="text-with-tooltip" onmousemove="moveTooltip('topZTooltip', event);" onmouseout="destroyTooltip('topZTooltip');" onmouseover="createTooltip('topZTooltip', '&lt;p>This report is limited to the call path with the greatest memory leakage.&lt;/p>&lt;p>You can change this with the &lt;tt>--leak-report-top-call-paths=Z&lt;/tt> command-line option.&lt;/p>');">allocation call path</a> at [it's \ &lt;x>
&amp; y]:</p>
<div class="backtrace-container">
<p>1 unfreed allocation (10.00 kB in total)</p>
<table class="backtrace">
<thead>
<tr>
<th>Function</th>
</tr>
</thead>
<tbody>
<tr>
<td>#0&#160;malloc</td>
</tr>
<tr>
<td>#1&#160;it's&#160;\&#160;&lt;x>
&amp;&#160;y&#160;(src/a.c:4)</td>
</tr>
</tbody>
</table>
</div>
<div class="backtrace-container">
<p>2 unfreed allocations (10.00 kB in total)</p>
<table class="backtrace">
<thead>
<tr>
<th>Function</th>
</tr>
</thead>
<tbody>
<tr>
<td>#0&#160;malloc</td>
</tr>
<tr>
<td>#1&#160;it's&#160;\&#160;&lt;x>
&amp;&#160;y&#160;(src/a.c:4)</td>
</tr>
</tbody>
</table>
</div>
<div class="backtrace-container">
<p>3 unfreed allocations (10.00 kB in total)</p>
<table class="backtrace">
<thead>
<tr>
<th>Function</th>
</tr>
</thead>
<tbody>
<tr>
<td>#0&#160;malloc</td>
</tr>
<tr>
<td>#1&#160;it's&#160;\&#160;&lt;x>
&amp;&#160;y&#160;(src/a.c:4)</td>
</tr>
</tbody>
</table>
</div>
</div>
</div>
</div>
</body>
</html>
)golden";

// The report as a section inside another page: the style element stands within the section's own
// div, and there is no page heading, script or onload handler. Rank 1 has only location g, whose
// segment keeps number 2 although it comes first in its row; its 10 B against rank 5's 100 B make
// it 10% wide. As g has no backtraces, its tooltip says so, its segment lacks the pointer cursor
// and no LeakStacks1_2 block follows. No row has an "Other" segment, so the legend leaves it out,
// yet its colour rule is written and the scripts' count of 3 still includes it.
const char expectedSection[] = R"golden(<body>
<h3>Memory Leak Report</h3>
<div>
<style type="text/css">div.LeakTableSegment1 {background-color:#d47070;}
div.LeakTableSegment2 {background-color:#70d4d4;}
div.LeakTableSegment0 {background-color:#878787;}</style>
<p class="note">This report shows unfreed memory allocations when the program finished executing. Clicking an item in the bar chart below will show additional details about the allocations, including where they were allocated.</p>
<div>Top <a class="text-with-tooltip" onmousemove="moveTooltip('topXTooltip', event);" onmouseout="destroyTooltip('topXTooltip');" onmouseover="createTooltip('topXTooltip', '&lt;p>This is limited to the rank with the greatest memory leakage.&lt;/p>&lt;p>You can change this with the &lt;tt>--leak-report-top-ranks=X&lt;/tt> command-line option.&lt;/p>');">rank</a> with the greatest memory leakage:</div>
<div>
<table class="LeakTable">
<thead>
<tr>
<th>
&#160;</th>
</tr>
</thead>
<tbody>
<tr>
<td>Rank</td>
<td>5:</td>
<td style="text-align:right;">100</td>
<td style="text-align:left;">B</td>
<td style="width:100%;">
<div style="display:flex;">
<div style="float:left;width:100%;min-width:6px;">
<div class="LeakTableSegment1" id="LeakTableSegment5_1" onclick="toggleTable('LeakStacks5_1');selectSegment(this.id, 3);" onmousemove="moveTooltip('leaksTableTooltip', event);" onmouseout="restoreSegments(3);destroyTooltip('leaksTableTooltip');" onmouseover="greyOutSegments(1, 3);createTooltip('leaksTableTooltip', '100 B f');" style="cursor: pointer;; margin-right:3px;">
&#160;</div>
</div>
</div>
</td>
</tr>
<tr>
<td>Rank</td>
<td>1:</td>
<td style="text-align:right;">10</td>
<td style="text-align:left;">B</td>
<td style="width:100%;">
<div style="display:flex;">
<div style="float:left;width:10%;min-width:6px;">
<div class="LeakTableSegment2" id="LeakTableSegment1_2" onclick="toggleTable('LeakStacks1_2');selectSegment(this.id, 3);" onmousemove="moveTooltip('leaksTableTooltip', event);" onmouseout="restoreSegments(3);destroyTooltip('leaksTableTooltip');" onmouseover="greyOutSegments(2, 3);createTooltip('leaksTableTooltip', '10 B g (no backtraces available)');" style="; margin-right:3px;">
&#160;</div>
</div>
</div>
</td>
</tr>
</tbody>
</table>
<div class="Across" style="width:2%;">
&#160;</div>
<table class="LeakTableLegend">
<thead>
<tr>
<th>Legend</th>
</tr>
</thead>
<tbody>
<tr>
<td>
<div class="LeakTableSegment1" id="LeakTableLegendSegment1" onmouseout="restoreSegments(3);" onmouseover="greyOutSegments(1, 3);">
&#160;</div>
</td>
<td>f</td>
</tr>
<tr>
<td>
<div class="LeakTableSegment2" id="LeakTableLegendSegment2" onmouseout="restoreSegments(3);" onmouseover="greyOutSegments(2, 3);">
&#160;</div>
</td>
<td>g</td>
</tr>
</tbody>
</table>
</div>
<div style="clear: both;">
&#160;</div>
<p id="leakReportExportLink">Allocation data can also be <a class="interactiveLink" onclick="document.getElementById('leakReportExportLink').style.display='none';document.getElementById('leakReportExportContainer').style.display='inline';document.getElementById('leakReportCsv').select();">exported to CSV format</a>.</p>
<div id="leakReportExportContainer" style="display:none; clear:both;">
<p class="note">The text area below contains allocation data in CSV format. This can be copy/pasted to a separate file or a spreadsheet program.</p>
<div style="width: 50%">
<textarea cols="120" id="leakReportCsv" readonly="readonly" rows="5" style="width: 100%;">rank,bytes
2,&lt;9050></textarea>
<a class="interactiveLink" onclick="document.getElementById('leakReportExportContainer').style.display='none';document.getElementById('leakReportExportLink').style.display='block';" style="float:right;">Dismiss</a>
<div style="float:right; width:2%;">
&#160;</div>
<a class="interactiveLink" onclick="document.getElementById('leakReportCsv').select();" style="float:right;">Select All</a>
</div>
</div>
<div style="clear: both;">
&#160;</div>
<div style="clear:both;">
<div class="BacktraceDiv" id="LeakStacks5_1" style="display:none;">
<p>Largest <a class="text-with-tooltip" onmousemove="moveTooltip('topZTooltip', event);" onmouseout="destroyTooltip('topZTooltip');" onmouseover="createTooltip('topZTooltip', '&lt;p>This report is limited to the 5 call paths with the greatest memory leakage.&lt;/p>&lt;p>You can change this with the &lt;tt>--leak-report-top-call-paths=Z&lt;/tt> command-line option.&lt;/p>');">allocation call path</a> at [f] on [rank 5]:</p>
<div class="backtrace-container">
<p>1 unfreed allocation (100 B in total)</p>
<table class="backtrace">
<thead>
<tr>
<th>Function</th>
</tr>
</thead>
<tbody>
<tr>
<td>#0&#160;malloc</td>
</tr>
<tr>
<td>#1&#160;f&#160;(src/a.c:4)</td>
</tr>
</tbody>
</table>
</div>
</div>
</div>
</div>
</body>
)golden";

// With source code at hand the backtrace table gains a second column, and a frame without source,
// here malloc, still gets a cell with an empty div, so that the columns stay aligned. For main at
// src/a.c:4 the preview is the fourth line of the listing, the lone opening brace, and the full
// listing numbers its lines from 1 to match. Blanks in function names become no-break spaces, but
// the listing keeps plain ones, as a pre element preserves them. Its less-than sign and ampersands
// are escaped like other text. A single location takes the whole bar, 64 of 64 B, or 100%.
const char expectedSources[] = R"golden(<style type="text/css">div.LeakTableSegment1 {background-color:#d47070;}
div.LeakTableSegment0 {background-color:#878787;}</style>
</head>
<body onload="prettyPrint()">
<h2>Leaks</h2>
<h3></h3>
<script type="text/javascript">

</script>
<h3>Memory Leak Report</h3>
<div>
<p class="note">This report shows unfreed memory allocations when the program finished executing. Clicking an item in the bar chart below will show additional details about the allocations, including where they were allocated.</p>
<div>All <a class="text-with-tooltip" onmousemove="moveTooltip('topXTooltip', event);" onmouseout="destroyTooltip('topXTooltip');" onmouseover="createTooltip('topXTooltip', '&lt;p>This is limited to the 8 ranks with the greatest memory leakage.&lt;/p>&lt;p>You can change this with the &lt;tt>--leak-report-top-ranks=X&lt;/tt> command-line option.&lt;/p>');">2 ranks</a>:</div>
<div>
<table class="LeakTable">
<thead>
<tr>
<th>
&#160;</th>
</tr>
</thead>
<tbody>
<tr>
<td>Rank</td>
<td>1:</td>
<td style="text-align:right;">64</td>
<td style="text-align:left;">B</td>
<td style="width:100%;">
<div style="display:flex;">
<div style="float:left;width:100%;min-width:6px;">
<div class="LeakTableSegment1" id="LeakTableSegment1_1" onclick="toggleTable('LeakStacks1_1');selectSegment(this.id, 2);" onmousemove="moveTooltip('leaksTableTooltip', event);" onmouseout="restoreSegments(2);destroyTooltip('leaksTableTooltip');" onmouseover="greyOutSegments(1, 2);createTooltip('leaksTableTooltip', '64 B main');" style="cursor: pointer;; margin-right:3px;">
&#160;</div>
</div>
</div>
</td>
</tr>
</tbody>
</table>
<div class="Across" style="width:2%;">
&#160;</div>
<table class="LeakTableLegend">
<thead>
<tr>
<th>Legend</th>
</tr>
</thead>
<tbody>
<tr>
<td>
<div class="LeakTableSegment1" id="LeakTableLegendSegment1" onmouseout="restoreSegments(2);" onmouseover="greyOutSegments(1, 2);">
&#160;</div>
</td>
<td>main</td>
</tr>
</tbody>
</table>
</div>
<div style="clear: both;">
&#160;</div>
<p id="leakReportExportLink">Allocation data can also be <a class="interactiveLink" onclick="document.getElementById('leakReportExportLink').style.display='none';document.getElementById('leakReportExportContainer').style.display='inline';document.getElementById('leakReportCsv').select();">exported to CSV format</a>.</p>
<div id="leakReportExportContainer" style="display:none; clear:both;">
<p class="note">The text area below contains allocation data in CSV format. This can be copy/pasted to a separate file or a spreadsheet program.</p>
<div style="width: 50%">
<textarea cols="120" id="leakReportCsv" readonly="readonly" rows="5" style="width: 100%;">rank,bytes
2,&lt;9050></textarea>
<a class="interactiveLink" onclick="document.getElementById('leakReportExportContainer').style.display='none';document.getElementById('leakReportExportLink').style.display='block';" style="float:right;">Dismiss</a>
<div style="float:right; width:2%;">
&#160;</div>
<a class="interactiveLink" onclick="document.getElementById('leakReportCsv').select();" style="float:right;">Select All</a>
</div>
</div>
<div style="clear: both;">
&#160;</div>
<div style="clear:both;">
<div class="BacktraceDiv" id="LeakStacks1_1" style="display:none;">
<p>Largest <a class="text-with-tooltip" onmousemove="moveTooltip('topZTooltip', event);" onmouseout="destroyTooltip('topZTooltip');" onmouseover="createTooltip('topZTooltip', '&lt;p>This report is limited to the 5 call paths with the greatest memory leakage.&lt;/p>&lt;p>You can change this with the &lt;tt>--leak-report-top-call-paths=Z&lt;/tt> command-line option.&lt;/p>');">allocation call path</a> at [main] on [rank 1]:</p>
<div class="backtrace-container">
<p>1 unfreed allocation (64 B in total)</p>
<table class="backtrace">
<thead>
<tr>
<th>Function</th>
<th>Source</th>
</tr>
</thead>
<tbody>
<tr>
<td>#0&#160;malloc</td>
<td>
<div/>
</td>
</tr>
<tr>
<td>#1&#160;main&#160;(src/a.c:4)</td>
<td>
<div>
<div class="toggle">
&#160;<pre class="source-preview prettyprint">{</pre>
</div>
<div>
<pre class="prettyprint linenums:1">
int a;
int b;
int main()
{
    return x &lt; 1 &amp;&amp; y;
}</pre>
</div>
</div>
</td>
</tr>
</tbody>
</table>
</div>
</div>
</div>
</div>
</body>
</html>
)golden";

// With no leaks one sentence replaces everything from the explanatory note to the call path
// blocks, the CSV export included, and no colour rules are written, since no segment would use
// them. The page heading, the empty subheading and the empty script element remain, so they belong
// to the page around the report and do not depend on its data.
const char expectedNothing[] = R"golden(<body onload="prettyPrint()">
<h2>Leaks</h2>
<h3></h3>
<script type="text/javascript">

</script>
<h3>Memory Leak Report</h3>
<div>
<div>No memory leaks found.</div>
</div>
</body>
</html>
)golden";
// Names that strain the XML writing. A greater-than sign stays bare in text except after two
// closing brackets, where XML forbids it. A tab is a character reference in the tooltip attribute,
// where a parser would turn a raw one into a blank, but raw in text; a carriage return is a
// reference in text, as parsers normalise line ends. Frame 4 ends in the replacement character
// U+FFFD. Frame 1 starts with three no-break spaces: the separator and the name's own two blanks.
// An empty backtrace gives a self-closed table body. A location of 0 B is 0% wide, and the minimum
// width keeps it visible.
const char expectedOddFrames[] = R"golden(<style type="text/css">div.LeakTableSegment1 {background-color:#d47070;}
div.LeakTableSegment2 {background-color:#70d4d4;}
div.LeakTableSegment0 {background-color:#878787;}</style>
</head>
<body onload="prettyPrint()">
<h2>Leaks</h2>
<h3></h3>
<script type="text/javascript">

</script>
<h3>Memory Leak Report</h3>
<div>
<p class="note">This report shows unfreed memory allocations when the program finished executing. Clicking an item in the bar chart below will show additional details about the allocations, including where they were allocated.</p>
<div>All <a class="text-with-tooltip" onmousemove="moveTooltip('topXTooltip', event);" onmouseout="destroyTooltip('topXTooltip');" onmouseover="createTooltip('topXTooltip', '&lt;p>This is limited to the 8 ranks with the greatest memory leakage.&lt;/p>&lt;p>You can change this with the &lt;tt>--leak-report-top-ranks=X&lt;/tt> command-line option.&lt;/p>');">3 ranks</a>:</div>
<div>
<table class="LeakTable">
<thead>
<tr>
<th>
&#160;</th>
</tr>
</thead>
<tbody>
<tr>
<td>Rank</td>
<td>7:</td>
<td style="text-align:right;">5.00</td>
<td style="text-align:left;">kB</td>
<td style="width:100%;">
<div style="display:flex;">
<div style="float:left;width:100%;min-width:6px;">
<div class="LeakTableSegment1" id="LeakTableSegment7_1" onclick="toggleTable('LeakStacks7_1');selectSegment(this.id, 3);" onmousemove="moveTooltip('leaksTableTooltip', event);" onmouseout="restoreSegments(3);destroyTooltip('leaksTableTooltip');" onmouseover="greyOutSegments(1, 3);createTooltip('leaksTableTooltip', '5.00 kB x]]&amp;gt;y&#x9;z');" style="cursor: pointer;; margin-right:3px;">
&#160;</div>
</div>
<div style="float:left;width:0%;min-width:6px;">
<div class="LeakTableSegment2" id="LeakTableSegment7_2" onclick="toggleTable('LeakStacks7_2');selectSegment(this.id, 3);" onmousemove="moveTooltip('leaksTableTooltip', event);" onmouseout="restoreSegments(3);destroyTooltip('leaksTableTooltip');" onmouseover="greyOutSegments(2, 3);createTooltip('leaksTableTooltip', '0 B  ');" style="cursor: pointer;; margin-right:3px;">
&#160;</div>
</div>
</div>
</td>
</tr>
</tbody>
</table>
<div class="Across" style="width:2%;">
&#160;</div>
<table class="LeakTableLegend">
<thead>
<tr>
<th>Legend</th>
</tr>
</thead>
<tbody>
<tr>
<td>
<div class="LeakTableSegment1" id="LeakTableLegendSegment1" onmouseout="restoreSegments(3);" onmouseover="greyOutSegments(1, 3);">
&#160;</div>
</td>
<td>x]]&gt;y	z</td>
</tr>
<tr>
<td>
<div class="LeakTableSegment2" id="LeakTableLegendSegment2" onmouseout="restoreSegments(3);" onmouseover="greyOutSegments(2, 3);">
&#160;</div>
</td>
<td> </td>
</tr>
</tbody>
</table>
</div>
<div style="clear: both;">
&#160;</div>
<p id="leakReportExportLink">Allocation data can also be <a class="interactiveLink" onclick="document.getElementById('leakReportExportLink').style.display='none';document.getElementById('leakReportExportContainer').style.display='inline';document.getElementById('leakReportCsv').select();">exported to CSV format</a>.</p>
<div id="leakReportExportContainer" style="display:none; clear:both;">
<p class="note">The text area below contains allocation data in CSV format. This can be copy/pasted to a separate file or a spreadsheet program.</p>
<div style="width: 50%">
<textarea cols="120" id="leakReportCsv" readonly="readonly" rows="5" style="width: 100%;">rank,bytes
2,&lt;9050></textarea>
<a class="interactiveLink" onclick="document.getElementById('leakReportExportContainer').style.display='none';document.getElementById('leakReportExportLink').style.display='block';" style="float:right;">Dismiss</a>
<div style="float:right; width:2%;">
&#160;</div>
<a class="interactiveLink" onclick="document.getElementById('leakReportCsv').select();" style="float:right;">Select All</a>
</div>
</div>
<div style="clear: both;">
&#160;</div>
<div style="clear:both;">
<div class="BacktraceDiv" id="LeakStacks7_1" style="display:none;">
<p>Largest <a class="text-with-tooltip" onmousemove="moveTooltip('topZTooltip', event);" onmouseout="destroyTooltip('topZTooltip');" onmouseover="createTooltip('topZTooltip', '&lt;p>This report is limited to the 5 call paths with the greatest memory leakage.&lt;/p>&lt;p>You can change this with the &lt;tt>--leak-report-top-call-paths=Z&lt;/tt> command-line option.&lt;/p>');">2 allocation call paths</a> at [x]]&gt;y	z] on [rank 7]:</p>
<div class="backtrace-container">
<p>1 unfreed allocation (5.00 kB in total)</p>
<table class="backtrace">
<thead>
<tr>
<th>Function</th>
</tr>
</thead>
<tbody>
<tr>
<td>#0&#160;</td>
</tr>
<tr>
<td>#1&#160;&#160;&#160;two&#160;&#160;blanks&#160;</td>
</tr>
<tr>
<td>#2&#160;a]]&gt;b&#160;&amp;&#160;c</td>
</tr>
<tr>
<td>#3&#160;tab	here&#xd;
line</td>
</tr>
<tr>
<td>#4&#160;bell�</td>
</tr>
</tbody>
</table>
</div>
<div class="backtrace-container">
<p>2 unfreed allocations (7 B in total)</p>
<table class="backtrace">
<thead>
<tr>
<th>Function</th>
</tr>
</thead>
<tbody/>
</table>
</div>
</div>
<div class="BacktraceDiv" id="LeakStacks7_2" style="display:none;">
<p>Largest <a class="text-with-tooltip" onmousemove="moveTooltip('topZTooltip', event);" onmouseout="destroyTooltip('topZTooltip');" onmouseover="createTooltip('topZTooltip', '&lt;p>This report is limited to the 5 call paths with the greatest memory leakage.&lt;/p>&lt;p>You can change this with the &lt;tt>--leak-report-top-call-paths=Z&lt;/tt> command-line option.&lt;/p>');">allocation call path</a> at [ ] on [rank 7]:</p>
<div class="backtrace-container">
<p>1 unfreed allocation (0 B in total)</p>
<table class="backtrace">
<thead>
<tr>
<th>Function</th>
</tr>
</thead>
<tbody>
<tr>
<td>#0&#160;malloc</td>
</tr>
<tr>
<td>#1&#160;&#160;&#160;(src/a.c:4)</td>
</tr>
</tbody>
</table>
</div>
</div>
</div>
</div>
</body>
</html>
)golden";

// One location's two pieces without the tables around them: the bar segment in the first div, its
// call paths in the second. They meet only through the numbers 3_2 in their ids, so both must be
// built from the same rank and location. The width is relative to a total that is not printed:
// 1.50 kB at 25% means a full bar of 6.00 kB. The two call paths of 750 B add up to the segment's
// 1.50 kB, though their allocation counts, 1 and 3, differ. The ampersand in the name is escaped
// twice in the tooltip and once in the heading and the frame.
const char expectedSingleLocation[] = R"golden(<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.0 Transitional//EN" "http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd">
<body>
<div>
<div style="float:left;width:25%;min-width:6px;">
<div class="LeakTableSegment2" id="LeakTableSegment3_2" onclick="toggleTable('LeakStacks3_2');selectSegment(this.id, 4);" onmousemove="moveTooltip('leaksTableTooltip', event);" onmouseout="restoreSegments(4);destroyTooltip('leaksTableTooltip');" onmouseover="greyOutSegments(2, 4);createTooltip('leaksTableTooltip', '1.50 kB main &amp;amp; &amp;lt;co&amp;gt;');" style="cursor: pointer;; margin-right:3px;">
&#160;</div>
</div>
</div>
<div>
<div class="BacktraceDiv" id="LeakStacks3_2" style="display:none;">
<p>Largest <a class="text-with-tooltip" onmousemove="moveTooltip('topZTooltip', event);" onmouseout="destroyTooltip('topZTooltip');" onmouseover="createTooltip('topZTooltip', '&lt;p>This report is limited to the call path with the greatest memory leakage.&lt;/p>&lt;p>You can change this with the &lt;tt>--leak-report-top-call-paths=Z&lt;/tt> command-line option.&lt;/p>');">allocation call path</a> at [main &amp; &lt;co>] on [rank 3]:</p>
<div class="backtrace-container">
<p>1 unfreed allocation (750 B in total)</p>
<table class="backtrace">
<thead>
<tr>
<th>Function</th>
</tr>
</thead>
<tbody>
<tr>
<td>#0&#160;malloc</td>
</tr>
<tr>
<td>#1&#160;main&#160;&amp;&#160;&lt;co>&#160;(src/a.c:4)</td>
</tr>
</tbody>
</table>
</div>
<div class="backtrace-container">
<p>3 unfreed allocations (750 B in total)</p>
<table class="backtrace">
<thead>
<tr>
<th>Function</th>
</tr>
</thead>
<tbody>
<tr>
<td>#0&#160;malloc</td>
</tr>
<tr>
<td>#1&#160;main&#160;&amp;&#160;&lt;co>&#160;(src/a.c:4)</td>
</tr>
</tbody>
</table>
</div>
</div>
</div>
</body>
)golden";

// The counterpart for the "Other" segment, number 0, which gathers several locations and so has no
// call paths of its own: the second div stays empty and is written self-closed. Its tooltip gives
// the size alone, without a name, and its style has nothing before the first semicolon, where a
// segment with backtraces has the pointer cursor. The click handler is written all the same,
// naming a LeakStacks3_0 block that does not exist here. The width shows the rounding to six
// significant digits: 99 B against a full bar of 297 B gives 33.3333%.
const char expectedSingleOther[] = R"golden(<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.0 Transitional//EN" "http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd">
<body>
<div>
<div style="float:left;width:33.3333%;min-width:6px;">
<div class="LeakTableSegment0" id="LeakTableSegment3_0" onclick="toggleTable('LeakStacks3_0');selectSegment(this.id, 4);" onmousemove="moveTooltip('leaksTableTooltip', event);" onmouseout="restoreSegments(4);destroyTooltip('leaksTableTooltip');" onmouseover="greyOutSegments(0, 4);createTooltip('leaksTableTooltip', '99 B');" style="; margin-right:3px;">
&#160;</div>
</div>
</div>
<div/>
</body>
)golden";

