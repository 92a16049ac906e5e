// SVG charts of a comparison, written as plain text.
#include "compare/compare_svg.h"
#include "common/byte_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace {
// Turns one slice of a comparison's columns into a complete SVG text. comparison_svg works in two
// passes: it first settles the title lines, the legend marks and the rows of each panel, because
// the root element must state the total height, and then writes the elements from top to bottom.
// For each panel, chart_axis picks a scale from the values to be drawn, axis_fraction turns a
// value into a share of the plot width, and axis_ticks gives the values for the grid lines. The
// pixel constants below enter both passes, so the height sums and the drawing steps have to change
// together.
constexpr int WIDTH = 1100;
constexpr int LEFT = 300;          // room for the figure names
constexpr int VALUE_ROOM = 160;    // room right of the plot for a printed value and its marks
constexpr int BAR_HEIGHT = 11;
constexpr int BAR_GAP = 2;
constexpr int ROW_GAP = 10;
constexpr int LEGEND_ROW = 17;
constexpr int PANEL_HEADING = 26;
constexpr int PANEL_FOOT = 44;     // tick labels and the gap to the next panel
constexpr double DISTURBED_OPACITY = 0.45;
constexpr std::size_t FIGURE_LABEL_CHARS = 40;
constexpr std::size_t LINE_CHARS = 150;
const char* const COLOURS[] = {"#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e", "#8c564b",
                               "#e377c2", "#17becf", "#7f7f7f", "#bcbd22", "#393b79", "#843c39"};
// The twelve colours equal MOST_CHART_COLUMNS, so no two columns of one chart share a colour. The
// modulo where a colour is picked keeps the index inside the array should a chart ever hold more
// columns.
constexpr std::size_t COLOUR_COUNT = sizeof COLOURS / sizeof COLOURS[0];

// Each panel's kind of figure, heading, and the lowest value its axis
// reaches down to: a memory drive's access takes about a microsecond, a
// disk's several milliseconds, and both are to be seen.
struct Panel {
    FigureKind kind;
    const char* heading;
    double lowest;
};
// The order here is the order of the panels from top to bottom. panel_rows is built in the same
// order, and the drawing loop uses one index for both.
constexpr Panel PANELS[] = {
    {FigureKind::PER_SECOND, "Accesses and operations per second: higher is better", 0.01},
    {FigureKind::MEGABYTES_PER_SECOND, "Transfer rates in MiB/s: higher is better", 0.001},
    {FigureKind::TIME_MS, "Times: lower is better", 0.0001},
};

std::string num(double v)
{
    // One decimal places things to a tenth of a pixel, which is enough for coordinates and keeps
    // the file small.
    char text[48];
    std::snprintf(text, sizeof text, "%.1f", v);
    return text;
}

// A tick's value with no needless digits: 0, 0.04, 250000, 1e+39.
std::string tick_text(double v)
{
    char text[48];
    // Ten significant digits round away the noise that the arithmetic in axis_ticks can leave in
    // the last places of a double.
    std::snprintf(text, sizeof text, "%.10g", v);
    return text;
}

// A text of at most most characters of valid UTF-8 (cut at its end).
std::string cut(const std::string& text, std::size_t most)
{
    // Counts characters, not bytes: a UTF-8 continuation byte has the top bits 10 and is skipped.
    // The cut falls on the first byte of character most + 1, so "abcdef" with most 3 gives
    // "abc...", and no character is split. The three dots come on top of most. Callers cut before
    // xml_text, since a cut afterwards could split an entity.
    std::size_t seen = 0;
    for (std::size_t at = 0; at < text.size(); ++at)
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && seen++ == most)
            return text.substr(0, at) + "...";
    return text;
}

// Does no escaping, so a value that may hold markup characters has to go through xml_text first,
// as the row keys do.
std::string attribute(const char* name, const std::string& value) { return std::string(" ") + name + "=\"" + value + "\""; }

// The round ends of a linear axis within a decade, each with a number of
// ticks that gives round steps between them.
struct RoundEnd {
    double mantissa;
    int ticks;
};
// Must stay in ascending order, because chart_axis takes the first end that reaches the largest
// value. The 10.0 closes the decade, so that a largest value of 9.3 still finds an end. Dividing
// an end by its ticks gives the step: 1.2 / 6 is 0.2 and 1.5 / 3 is 0.5.
constexpr RoundEnd ROUND_ENDS[] = {{1.0, 5}, {1.2, 6}, {1.5, 3}, {2.0, 4}, {2.5, 5}, {3.0, 3},
                                   {4.0, 4}, {5.0, 5}, {6.0, 3}, {8.0, 4}, {10.0, 5}};
}  // namespace

ChartAxis chart_axis(const std::vector<double>& values, double lowest_shown)
{
    // A smallest of 0 means that no value has been taken yet. That works because the loop lets
    // only positive, finite values through.
    double largest = 0.0, smallest = 0.0;
    for (double v : values) {
        if (!std::isfinite(v) || v <= 0.0) continue;
        largest = std::max(largest, v);
        smallest = smallest > 0.0 ? std::min(smallest, v) : v;
    }
    ChartAxis axis;
    // Without a positive value the default axis stands, linear from 0 to 1 with five intervals, so
    // a panel of zeros or missing figures can still be drawn.
    if (!(largest > 0.0)) return axis;
    // Raising the smallest value to lowest_shown keeps one tiny figure from adding empty decades.
    // If all values lie below lowest_shown, the ratio in the next test is under 1 and the axis
    // stays linear.
    const double lowest = std::max(smallest, lowest_shown);
    if (largest / lowest > LOGARITHMIC_SPAN) {
        axis.logarithmic = true;
        // The ends go outwards to whole decades: values from 0.03 to 250 have the ratio 8333, so
        // the axis runs from 0.01 to 1000.
        axis.start = std::pow(10.0, std::floor(std::log10(lowest)));
        axis.end = std::pow(10.0, std::ceil(std::log10(largest)));
        // log10 of a power of ten can land a hair off it.
        if (axis.end / 10.0 >= largest) axis.end /= 10.0;
        // The same correction at the lower end: if the logarithm of 1000 came out just under 3,
        // the floor would give 100, and this step brings the start back to 1000.
        if (axis.start * 10.0 <= lowest) axis.start *= 10.0;
        if (!std::isfinite(axis.end)) axis.end = largest;  // no decade above the largest double
        // One interval per decade: from 0.01 to 1000 the ratio is 100000, which makes five.
        // Rounding is needed because the logarithm may fall just short of the whole number.
        axis.ticks = static_cast<int>(std::lround(std::log10(axis.end / axis.start)));
        return axis;
    }
    // The power of ten at or below the largest value, by which the round ends are scaled. For 37
    // it is 10, the first end that reaches is 4.0, and the axis runs to 40 with four steps of 10.
    const double decade = std::pow(10.0, std::floor(std::log10(largest)));
    for (const RoundEnd& r : ROUND_ENDS)
        if (r.mantissa * decade >= largest * (1.0 - 1e-12) && std::isfinite(r.mantissa * decade)) {
            axis.end = r.mantissa * decade;
            axis.ticks = r.ticks;
            return axis;
        }
    // Reached when no finite round end is large enough, near the top of the range of double. The
    // axis then ends at the value itself with the default five intervals.
    axis.end = largest;
    return axis;
}

double axis_fraction(const ChartAxis& axis, double v)
{
    // The linear case divides by the end alone, which relies on chart_axis leaving a linear start
    // at 0. On a logarithmic axis from 0.01 to 1000 the value 10 lies three decades up of five, at
    // 0.6.
    double f = axis.logarithmic ? (v > 0.0 ? std::log10(v / axis.start) / std::log10(axis.end / axis.start) : 0.0)
                                : v / axis.end;
    // The clamp keeps bars and lines inside the plot, and a result that is not finite falls to the
    // start of the axis.
    return std::isfinite(f) ? std::clamp(f, 0.0, 1.0) : 0.0;
}

std::vector<double> axis_ticks(const ChartAxis& axis)
{
    std::vector<double> ticks;
    // Runs up to and including ticks, so five intervals give six values. The linear branch forms
    // the fraction first, so the last one is exactly 1 and lands on the end.
    for (int t = 0; t <= axis.ticks; ++t)
        ticks.push_back(axis.logarithmic ? axis.start * std::pow(10.0, t)
                                         : axis.start + (axis.end - axis.start) * (static_cast<double>(t) / axis.ticks));
    return ticks;
}

namespace {
// The legend's lines for the marks that the values of the columns from
// first to end carry.
std::vector<std::string> legend_marks(const Comparison& c, std::size_t first, std::size_t end)
{
    // The cells are indexed by row and then by column, so end must not exceed the number of
    // columns; comparison_svg passes its clamped end. One hit anywhere in the slice sets a flag.
    bool repeated = false, partial = false, disturbed = false, differs = false;
    for (std::size_t k = first; k < end; ++k) {
        repeated = repeated || c.columns[k].runs.size() > 1;
        for (const auto& cells : c.cells) {
            partial = partial || cells[k].partial();
            disturbed = disturbed || cells[k].disturbed;
            differs = differs || cells[k].differs;
        }
    }
    // These lines go into the SVG without xml_text, so their wording must stay free of ampersands
    // and angle brackets. Their number also enters the height of the legend.
    std::vector<std::string> marks;
    if (repeated) marks.push_back("! after a value: the runs are more than 1.2 times apart, not repeatable");
    if (partial) marks.push_back("in n of m runs: the column's other runs lack the figure");
    if (disturbed)
        marks.push_back("~ after a value, a pale bar: its measurement was marked (processor shared, program stopped); "
                        "~n/m: in n of m runs");
    if (differs) marks.push_back("* after a value: its 95 % interval lies apart from column 1's, the two differ");
    return marks;
}
}  // namespace

std::string comparison_svg(const Comparison& c, std::size_t first_column, std::size_t part, std::size_t parts)
{
    const std::size_t end_column = std::min(c.columns.size(), first_column + MOST_CHART_COLUMNS);
    // The comparison guards the unsigned subtraction, which would wrap to a huge number if
    // first_column lay past the last column. The loops over the columns then do nothing.
    const std::size_t columns = end_column > first_column ? end_column - first_column : 0;
    const double plot_width = WIDTH - LEFT - VALUE_ROOM;

    // The title's drives and dates.
    std::vector<std::string> drives;
    std::string first_date, last_date;
    bool undated = false, no_drive = false;
    for (std::size_t k = first_column; k < end_column; ++k) {
        const CompareColumn& col = c.columns[k];
        if (col.drive.empty()) no_drive = true;
        else if (std::find(drives.begin(), drives.end(), col.drive) == drives.end()) drives.push_back(col.drive);
        if (col.first_date.empty()) {
            undated = true;
            continue;
        }
        // Dates are compared as text, which gives the order in time only for forms that sort that
        // way, such as year, month, day. The empty test is needed because an empty string sorts
        // before every date.
        if (first_date.empty() || col.first_date < first_date) first_date = col.first_date;
        if (last_date.empty() || col.last_date > last_date) last_date = col.last_date;
    }
    std::string drive_line;
    for (const std::string& d : drives) drive_line += (drive_line.empty() ? "Drives: " : ", ") + d;
    if (no_drive) drive_line += drive_line.empty() ? "Results data files (they name no drive)" : "; results data files";
    std::string date_line = first_date.empty() ? "No dates recorded"
                            : first_date == last_date ? "Runs of " + first_date
                                                      : "Runs from " + first_date + " to " + last_date;
    if (undated && !first_date.empty()) date_line += "; results data files carry no date";

    // The rows of each panel: every figure of that kind, shown or said missing.
    std::vector<std::vector<std::size_t>> panel_rows;
    for (const Panel& p : PANELS) {
        std::vector<std::size_t> rows;
        for (std::size_t r = 0; r < c.rows.size(); ++r)
            if (c.rows[r].kind == p.kind) rows.push_back(r);
        panel_rows.push_back(rows);
    }
    // Each column takes 13 pixels, so three columns give a row of 3 * 13 + 10 = 49.
    const int row_height = static_cast<int>(columns) * (BAR_HEIGHT + BAR_GAP) + ROW_GAP;
    std::string left_out_line;
    for (const LeftOutRun& l : c.left_out)
        left_out_line += (left_out_line.empty() ? "Left out of the medians: " : "; ") + l.name + ", " + l.reason;
    const int legend_top = left_out_line.empty() ? 92 : 110;
    const std::vector<std::string> marks_said = legend_marks(c, first_column, end_column);
    // The legend has a line for each column, one for the reference and one for each mark. Three
    // columns and two marks without a left-out line put the first panel at 92 + 6 * 17 + 20 = 214.
    int y = legend_top + static_cast<int>(columns + 1 + marks_said.size()) * LEGEND_ROW + 20;
    // Has to add up exactly what the drawing loop later advances y by, or the last panel would be
    // clipped or leave a blank strip.
    int height = y;
    for (const auto& rows : panel_rows)
        if (!rows.empty()) height += PANEL_HEADING + static_cast<int>(rows.size()) * row_height + PANEL_FOOT;

    std::ostringstream svg;
    std::string title = "Quorvane: runs compared";
    if (parts > 1) title += " (chart " + std::to_string(part) + " of " + std::to_string(parts) + ")";
    svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" << WIDTH << "\" height=\"" << height
        << "\" viewBox=\"0 0 " << WIDTH << " " << height << "\" font-family=\"sans-serif\" font-size=\"11\">\n"
        << "<title>" << title << "</title>\n"
        << "<rect x=\"0\" y=\"0\" width=\"" << WIDTH << "\" height=\"" << height << "\" fill=\"white\"/>\n"
        << "<text class=\"title\" x=\"20\" y=\"28\" font-size=\"17\" font-weight=\"bold\">" << title << "</text>\n"
        << "<text class=\"drives\" x=\"20\" y=\"50\" font-size=\"12\">" << xml_text(cut(drive_line, LINE_CHARS))
        << "</text>\n"
        << "<text class=\"dates\" x=\"20\" y=\"68\" font-size=\"12\">" << xml_text(date_line) << "</text>\n";
    if (!left_out_line.empty())
        svg << "<text class=\"left-out\" x=\"20\" y=\"86\" font-size=\"12\">" << xml_text(cut(left_out_line, LINE_CHARS))
            << "</text>\n";
    // Legend: one swatch per column, then the reference line.
    int ly = legend_top;
    for (std::size_t k = first_column; k < end_column; ++k, ly += LEGEND_ROW) {
        const CompareColumn& col = c.columns[k];
        std::string note = col.runs.size() > 1 ? " - median of " + std::to_string(col.runs.size()) +
                                                     " runs, whisker from the lowest to the highest"
                                               : "";
        svg << "<rect x=\"20\" y=\"" << ly - 10 << "\" width=\"14\" height=\"10\" fill=\""
            << COLOURS[(k - first_column) % COLOUR_COUNT] << "\"/>\n"
            << "<text class=\"legend\" x=\"40\" y=\"" << ly << "\">" << xml_text(col.label + note) << "</text>\n";
    }
    // The loop above has left ly one row below the last swatch, so the reference takes the next
    // free line.
    svg << "<line x1=\"20\" y1=\"" << ly - 5 << "\" x2=\"34\" y2=\"" << ly - 5
        << "\" stroke=\"black\" stroke-width=\"2\" stroke-dasharray=\"4 2\"/>\n"
        << "<text class=\"legend\" x=\"40\" y=\"" << ly << "\">IBM PS/2 model 95 (reference)</text>\n";
    for (const std::string& mark : marks_said) {
        ly += LEGEND_ROW;
        svg << "<text class=\"legend\" x=\"40\" y=\"" << ly << "\">" << mark << "</text>\n";
    }

    for (std::size_t p = 0; p < panel_rows.size(); ++p) {
        const std::vector<std::size_t>& rows = panel_rows[p];
        if (rows.empty()) continue;
        std::vector<double> values;
        for (std::size_t r : rows) {
            // The minimum and maximum go in rather than the median, so that the whiskers fit on
            // the axis too. Cells without a measurement add nothing.
            for (std::size_t k = first_column; k < end_column; ++k)
                if (c.cells[r][k].count > 0) values.insert(values.end(), {c.cells[r][k].min, c.cells[r][k].max});
            if (c.references[r]) values.push_back(*c.references[r]);
        }
        const ChartAxis axis = chart_axis(values, PANELS[p].lowest);
        // The plot is 1100 - 300 - 160 = 640 pixels wide, so a fraction of 0.6 lands at x = 300 +
        // 384 = 684.
        auto x_of = [&](double v) { return LEFT + axis_fraction(axis, v) * plot_width; };
        const int top = y + PANEL_HEADING;
        const int bottom = top + static_cast<int>(rows.size()) * row_height;
        svg << "<g class=\"panel\" data-kind=\"" << static_cast<int>(PANELS[p].kind) << "\">\n"
            << "<text class=\"panel-heading\" x=\"20\" y=\"" << y + 16 << "\" font-size=\"13\" font-weight=\"bold\">"
            << PANELS[p].heading << (axis.logarithmic ? " (logarithmic axis)" : "") << "</text>\n";
        const std::vector<double> ticks = axis_ticks(axis);
        for (std::size_t t = 0; t < ticks.size(); ++t) {
            double v = ticks[t];
            svg << "<line class=\"tick-line\" x1=\"" << num(x_of(v)) << "\" y1=\"" << top - 4 << "\" x2=\"" << num(x_of(v))
                << "\" y2=\"" << bottom << "\" stroke=\"" << (t ? "#dddddd" : "#555555") << "\"/>\n"
                << "<text class=\"tick\" x=\"" << num(x_of(v)) << "\" y=\"" << bottom + 14
                << "\" text-anchor=\"middle\">"
                << (PANELS[p].kind == FigureKind::TIME_MS ? figure_text(v, FigureKind::TIME_MS) : tick_text(v))
                << "</text>\n";
        }
        for (std::size_t i = 0; i < rows.size(); ++i) {
            std::size_t r = rows[i];
            const CompareRow& row = c.rows[r];
            int y0 = top + static_cast<int>(i) * row_height;
            // A time's unit is at its figure.
            std::string label = cut(row.label, FIGURE_LABEL_CHARS) +
                                (row.kind == FigureKind::TIME_MS ? std::string() : " (" + row.unit + ")");
            svg << "<text class=\"figure\" x=\"" << LEFT - 8 << "\" y=\"" << y0 + (row_height - ROW_GAP) / 2 + 4
                << "\" text-anchor=\"end\">" << xml_text(label) << "</text>\n";
            for (std::size_t k = first_column; k < end_column; ++k) {
                const Stats& s = c.cells[r][k];
                // A column keeps its slot in every row even where its figure is missing, so the
                // bars stay in the order of the legend.
                int by = y0 + static_cast<int>(k - first_column) * (BAR_HEIGHT + BAR_GAP);
                // The column number written here counts from the start of the whole comparison,
                // whereas the slot and the colour count from first_column.
                std::string data = attribute("data-figure", xml_text(row.key)) + attribute("data-column", std::to_string(k));
                if (s.count == 0) {
                    svg << "<text class=\"missing\"" << data << " x=\"" << LEFT + 4 << "\" y=\"" << by + BAR_HEIGHT - 2
                        << "\" fill=\"#777777\" font-style=\"italic\">" << (s.not_available ? "N/A" : "missing")
                        << "</text>\n";
                    continue;
                }
                const std::string value = compare_number(s.median);
                const std::string shown = figure_text(s.median, row.kind);
                double x = x_of(s.median);
                const std::string marks = figure_marks(s);
                // The width cannot be negative, because axis_fraction never goes below 0 and x is
                // therefore at least LEFT.
                svg << "<rect class=\"bar\"" << data << attribute("data-value", value) << " x=\"" << LEFT << "\" y=\""
                    << by << "\" width=\"" << num(x - LEFT) << "\" height=\"" << BAR_HEIGHT << "\" fill=\""
                    << COLOURS[(k - first_column) % COLOUR_COUNT] << "\""
                    << (s.disturbed ? attribute("fill-opacity", num(DISTURBED_OPACITY)) + attribute("data-disturbed", "yes")
                                    : "")
                    << "><title>" << xml_text(c.columns[k].label) << ": " << shown << marks << "</title></rect>\n";
                double value_x = x;
                if (s.count > 1) {
                    double ym = by + BAR_HEIGHT / 2.0;
                    // One path draws three strokes: the line from minimum to maximum through the
                    // middle of the bar, then an upright cap at each end.
                    svg << "<path class=\"whisker\"" << data << " d=\"M" << num(x_of(s.min)) << " " << num(ym) << " H"
                        << num(x_of(s.max)) << " M" << num(x_of(s.min)) << " " << by + 1 << " V" << by + BAR_HEIGHT - 1
                        << " M" << num(x_of(s.max)) << " " << by + 1 << " V" << by + BAR_HEIGHT - 1
                        << "\" stroke=\"black\" fill=\"none\"/>\n";
                    // Moves the printed value past the upper whisker, which would otherwise run
                    // through the text.
                    value_x = std::max(value_x, x_of(s.max));
                }
                svg << "<text class=\"value\"" << data << " x=\"" << num(value_x + 4) << "\" y=\"" << by + BAR_HEIGHT - 2
                    << "\">" << shown << marks << "</text>\n";
            }
            // Drawn after the row's bars, since SVG paints later elements on top; the dashed line
            // crosses all bars of the row.
            if (c.references[r]) {
                double x = x_of(*c.references[r]);
                svg << "<line class=\"reference\"" << attribute("data-figure", xml_text(row.key))
                    << attribute("data-value", compare_number(*c.references[r])) << " x1=\"" << num(x) << "\" y1=\""
                    << y0 - 2 << "\" x2=\"" << num(x) << "\" y2=\"" << y0 + row_height - ROW_GAP + 1
                    << "\" stroke=\"black\" stroke-width=\"2\" stroke-dasharray=\"4 2\"><title>IBM PS/2 model 95: "
                    << compare_number(*c.references[r]) << "</title></line>\n";
            }
        }
        svg << "</g>\n";
        y = bottom + PANEL_FOOT;
    }
    svg << "</svg>\n";
    return svg.str();
}
