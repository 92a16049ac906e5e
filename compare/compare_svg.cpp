// SVG charts of a comparison, written as plain text.
#include "compare/compare_svg.h"
#include "common/byte_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace {
constexpr int WIDTH = 1000;
constexpr int LEFT = 210;          // room for the figure names
constexpr int VALUE_ROOM = 120;    // room right of the plot for a printed value
constexpr int BAR_HEIGHT = 11;
constexpr int BAR_GAP = 2;
constexpr int ROW_GAP = 10;
constexpr int LEGEND_ROW = 17;
constexpr int PANEL_HEADING = 26;
constexpr int PANEL_FOOT = 44;     // tick labels and the gap to the next panel
constexpr int TICKS = 5;
constexpr std::size_t FIGURE_LABEL_CHARS = 34;
constexpr std::size_t LINE_CHARS = 150;
const char* const COLOURS[] = {"#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e", "#8c564b",
                               "#e377c2", "#17becf", "#7f7f7f", "#bcbd22", "#393b79", "#843c39"};
constexpr std::size_t COLOUR_COUNT = sizeof COLOURS / sizeof COLOURS[0];

struct Panel {
    FigureKind kind;
    const char* heading;
};
constexpr Panel PANELS[] = {
    {FigureKind::PER_SECOND, "Accesses and operations per second: higher is better"},
    {FigureKind::MEGABYTES_PER_SECOND, "Transfer rates in MB/s: higher is better"},
    {FigureKind::TIME_MS, "Times in ms: lower is better"},
};

std::string num(double v)
{
    char text[48];
    std::snprintf(text, sizeof text, "%.1f", v);
    return text;
}

// A tick's value with no needless digits: 0, 0.04, 250000, 1e+39.
std::string tick_text(double v)
{
    char text[48];
    std::snprintf(text, sizeof text, "%.10g", v);
    return text;
}

// The axis end: 1, 2, 2.5 or 5 times a power of ten, at least the largest figure.
double axis_end(double largest)
{
    if (!(largest > 0.0)) return 1.0;
    double decade = std::pow(10.0, std::floor(std::log10(largest)));
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (m * decade >= largest && std::isfinite(m * decade)) return m * decade;
    return largest;
}

// A text of at most most characters of valid UTF-8 (cut at its end).
std::string cut(const std::string& text, std::size_t most)
{
    std::size_t seen = 0;
    for (std::size_t at = 0; at < text.size(); ++at)
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && seen++ == most)
            return text.substr(0, at) + "...";
    return text;
}

std::string attribute(const char* name, const std::string& value) { return std::string(" ") + name + "=\"" + value + "\""; }
}  // namespace

std::string comparison_svg(const Comparison& c, std::size_t first_column, std::size_t part, std::size_t parts)
{
    const std::size_t end_column = std::min(c.columns.size(), first_column + MOST_CHART_COLUMNS);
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
    const int row_height = static_cast<int>(columns) * (BAR_HEIGHT + BAR_GAP) + ROW_GAP;
    std::string left_out_line;
    for (const LeftOutRun& l : c.left_out)
        left_out_line += (left_out_line.empty() ? "Left out of the medians: " : "; ") + l.name + ", " + l.reason;
    const int legend_top = left_out_line.empty() ? 92 : 110;
    int y = legend_top + static_cast<int>(columns + 2) * LEGEND_ROW + 20;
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
    svg << "<line x1=\"20\" y1=\"" << ly - 5 << "\" x2=\"34\" y2=\"" << ly - 5
        << "\" stroke=\"black\" stroke-width=\"2\" stroke-dasharray=\"4 2\"/>\n"
        << "<text class=\"legend\" x=\"40\" y=\"" << ly << "\">IBM PS/2 model 95 (reference)</text>\n";
    bool repeated = false;
    for (std::size_t k = first_column; k < end_column; ++k) repeated = repeated || c.columns[k].runs.size() > 1;
    if (repeated)
        svg << "<text class=\"legend\" x=\"40\" y=\"" << ly + LEGEND_ROW
            << "\">! after a value: the runs are more than 1.2 times apart, not repeatable</text>\n";

    for (std::size_t p = 0; p < panel_rows.size(); ++p) {
        const std::vector<std::size_t>& rows = panel_rows[p];
        if (rows.empty()) continue;
        double largest = 0.0;
        for (std::size_t r : rows) {
            for (std::size_t k = first_column; k < end_column; ++k)
                if (c.cells[r][k].count > 0) largest = std::max(largest, c.cells[r][k].max);
            if (c.references[r]) largest = std::max(largest, *c.references[r]);
        }
        const double axis = axis_end(largest);
        auto x_of = [&](double v) { return LEFT + std::min(v / axis, 1.0) * plot_width; };
        const int top = y + PANEL_HEADING;
        const int bottom = top + static_cast<int>(rows.size()) * row_height;
        svg << "<g class=\"panel\" data-kind=\"" << static_cast<int>(PANELS[p].kind) << "\">\n"
            << "<text class=\"panel-heading\" x=\"20\" y=\"" << y + 16 << "\" font-size=\"13\" font-weight=\"bold\">"
            << PANELS[p].heading << "</text>\n";
        for (int t = 0; t <= TICKS; ++t) {
            double v = axis * t / TICKS;
            svg << "<line x1=\"" << num(x_of(v)) << "\" y1=\"" << top - 4 << "\" x2=\"" << num(x_of(v)) << "\" y2=\""
                << bottom << "\" stroke=\"" << (t ? "#dddddd" : "#555555") << "\"/>\n"
                << "<text class=\"tick\" x=\"" << num(x_of(v)) << "\" y=\"" << bottom + 14
                << "\" text-anchor=\"middle\">" << tick_text(v) << "</text>\n";
        }
        for (std::size_t i = 0; i < rows.size(); ++i) {
            std::size_t r = rows[i];
            const CompareRow& row = c.rows[r];
            int y0 = top + static_cast<int>(i) * row_height;
            std::string label = cut(row.label, FIGURE_LABEL_CHARS) + " (" + row.unit + ")";
            svg << "<text class=\"figure\" x=\"" << LEFT - 8 << "\" y=\"" << y0 + (row_height - ROW_GAP) / 2 + 4
                << "\" text-anchor=\"end\">" << xml_text(label) << "</text>\n";
            for (std::size_t k = first_column; k < end_column; ++k) {
                const Stats& s = c.cells[r][k];
                int by = y0 + static_cast<int>(k - first_column) * (BAR_HEIGHT + BAR_GAP);
                std::string data = attribute("data-figure", xml_text(row.key)) + attribute("data-column", std::to_string(k));
                if (s.count == 0) {
                    svg << "<text class=\"missing\"" << data << " x=\"" << LEFT + 4 << "\" y=\"" << by + BAR_HEIGHT - 2
                        << "\" fill=\"#777777\" font-style=\"italic\">missing</text>\n";
                    continue;
                }
                const std::string value = compare_number(s.median);
                double x = x_of(s.median);
                svg << "<rect class=\"bar\"" << data << attribute("data-value", value) << " x=\"" << LEFT << "\" y=\""
                    << by << "\" width=\"" << num(x - LEFT) << "\" height=\"" << BAR_HEIGHT << "\" fill=\""
                    << COLOURS[(k - first_column) % COLOUR_COUNT] << "\"><title>" << xml_text(c.columns[k].label)
                    << ": " << value << "</title></rect>\n";
                double value_x = x;
                if (s.count > 1) {
                    double ym = by + BAR_HEIGHT / 2.0;
                    svg << "<path class=\"whisker\"" << data << " d=\"M" << num(x_of(s.min)) << " " << num(ym) << " H"
                        << num(x_of(s.max)) << " M" << num(x_of(s.min)) << " " << by + 1 << " V" << by + BAR_HEIGHT - 1
                        << " M" << num(x_of(s.max)) << " " << by + 1 << " V" << by + BAR_HEIGHT - 1
                        << "\" stroke=\"black\" fill=\"none\"/>\n";
                    value_x = std::max(value_x, x_of(s.max));
                }
                svg << "<text class=\"value\"" << data << " x=\"" << num(value_x + 4) << "\" y=\"" << by + BAR_HEIGHT - 2
                    << "\">" << value << (s.unrepeatable() ? " !" : "") << "</text>\n";
            }
            if (c.references[r]) {
                double x = x_of(*c.references[r]);
                svg << "<line class=\"reference\" x1=\"" << num(x) << "\" y1=\"" << y0 - 2 << "\" x2=\"" << num(x)
                    << "\" y2=\"" << y0 + row_height - ROW_GAP + 1 << "\" stroke=\"black\" stroke-width=\"2\" "
                    << "stroke-dasharray=\"4 2\"/>\n";
            }
        }
        svg << "</g>\n";
        y = bottom + PANEL_FOOT;
    }
    svg << "</svg>\n";
    return svg.str();
}
