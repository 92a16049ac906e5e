// SVG chart of a comparison, written as plain text.
#include "compare/compare_svg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace {
constexpr int WIDTH = 900;
constexpr int LEFT = 230;   // room for the figure names
constexpr int RIGHT = 40;
constexpr int TOP = 60;
constexpr int BAR_HEIGHT = 12;
constexpr int BAR_GAP = 2;
constexpr int ROW_GAP = 14;
constexpr int LEGEND_ROW = 18;
const char* const COLOURS[] = {"#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e", "#8c564b", "#e377c2", "#17becf"};

std::string escape(const std::string& text)
{
    std::string out;
    for (char ch : text) {
        switch (ch) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += ch;
        }
    }
    return out;
}

std::string num(double v)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}
}  // namespace

std::string comparison_svg(const Comparison& c)
{
    // The figures with a positive value somewhere: a log scale has no 0.
    std::vector<std::size_t> shown;
    double low = 1e300, high = 0.0;
    for (std::size_t r = 0; r < c.rows.size(); ++r) {
        if (c.rows[r].text) continue;
        bool any = false;
        for (const Stats& s : c.cells[r]) {
            if (s.count == 0 || s.max <= 0.0) continue;
            any = true;
            low = std::min(low, s.min > 0.0 ? s.min : s.max);
            high = std::max(high, s.max);
        }
        if (!any) continue;
        if (c.references[r] && *c.references[r] > 0.0) {
            low = std::min(low, *c.references[r]);
            high = std::max(high, *c.references[r]);
        }
        shown.push_back(r);
    }
    if (shown.empty()) low = 1.0, high = 10.0;
    double first_decade = std::floor(std::log10(low));
    double last_decade = std::ceil(std::log10(high));
    if (last_decade <= first_decade) last_decade = first_decade + 1;
    const double plot_width = WIDTH - LEFT - RIGHT;
    auto x_of = [&](double v) {
        return LEFT + (std::log10(v) - first_decade) / (last_decade - first_decade) * plot_width;
    };
    const std::size_t columns = c.columns.size();
    const int row_height = static_cast<int>(columns) * (BAR_HEIGHT + BAR_GAP) + ROW_GAP;
    const int plot_bottom = TOP + static_cast<int>(shown.size()) * row_height;
    const int height = plot_bottom + 50 + static_cast<int>(columns + 1) * LEGEND_ROW;

    std::ostringstream svg;
    svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" << WIDTH << "\" height=\"" << height
        << "\" viewBox=\"0 0 " << WIDTH << " " << height << "\" font-family=\"sans-serif\" font-size=\"11\">\n"
        << "<title>Quorvane comparison</title>\n"
        << "<rect x=\"0\" y=\"0\" width=\"" << WIDTH << "\" height=\"" << height << "\" fill=\"white\"/>\n"
        << "<text x=\"" << LEFT << "\" y=\"24\" font-size=\"15\" font-weight=\"bold\">Quorvane: runs compared</text>\n";
    // Decade grid and the axis.
    for (double d = first_decade; d <= last_decade; d += 1.0) {
        double x = x_of(std::pow(10.0, d));
        svg << "<line x1=\"" << num(x) << "\" y1=\"" << TOP - 6 << "\" x2=\"" << num(x) << "\" y2=\"" << plot_bottom
            << "\" stroke=\"#dddddd\"/>\n"
            << "<text x=\"" << num(x) << "\" y=\"" << plot_bottom + 16 << "\" text-anchor=\"middle\">"
            << compare_number(std::pow(10.0, d)) << "</text>\n";
    }
    svg << "<text x=\"" << LEFT + plot_width / 2 << "\" y=\"" << plot_bottom + 34
        << "\" text-anchor=\"middle\">figure, log scale (accesses/s, MB/s, I/O per s or ms, as each row says)</text>\n";
    for (std::size_t i = 0; i < shown.size(); ++i) {
        std::size_t r = shown[i];
        const CompareRow& row = c.rows[r];
        int y0 = TOP + static_cast<int>(i) * row_height;
        std::string label = row.label + (row.unit.empty() ? "" : " (" + row.unit + ")");
        svg << "<text class=\"figure\" x=\"" << LEFT - 8 << "\" y=\"" << y0 + row_height / 2 << "\" text-anchor=\"end\">"
            << escape(label) << "</text>\n";
        for (std::size_t k = 0; k < columns; ++k) {
            const Stats& s = c.cells[r][k];
            int y = y0 + static_cast<int>(k) * (BAR_HEIGHT + BAR_GAP);
            const char* colour = COLOURS[k % (sizeof COLOURS / sizeof COLOURS[0])];
            if (s.count == 0 || s.median <= 0.0) continue;
            double x = x_of(s.median);
            svg << "<rect class=\"bar\" data-figure=\"" << escape(row.key) << "\" data-column=\"" << k
                << "\" data-value=\"" << compare_number(s.median) << "\" x=\"" << LEFT << "\" y=\"" << y << "\" width=\""
                << num(std::max(x - LEFT, 1.0)) << "\" height=\"" << BAR_HEIGHT << "\" fill=\"" << colour
                << "\"><title>" << escape(c.columns[k].label) << ": " << compare_number(s.median) << "</title></rect>\n";
            if (s.count > 1 && s.min > 0.0) {
                double ym = y + BAR_HEIGHT / 2.0;
                svg << "<path class=\"whisker\" d=\"M" << num(x_of(s.min)) << " " << num(ym) << " H" << num(x_of(s.max))
                    << " M" << num(x_of(s.min)) << " " << y + 2 << " V" << y + BAR_HEIGHT - 2 << " M"
                    << num(x_of(s.max)) << " " << y + 2 << " V" << y + BAR_HEIGHT - 2
                    << "\" stroke=\"black\" fill=\"none\"/>\n";
            }
        }
        if (c.references[r] && *c.references[r] > 0.0) {
            double x = x_of(*c.references[r]);
            svg << "<line class=\"reference\" x1=\"" << num(x) << "\" y1=\"" << y0 - 2 << "\" x2=\"" << num(x)
                << "\" y2=\"" << y0 + row_height - ROW_GAP + 2 << "\" stroke=\"black\" stroke-width=\"2\" "
                << "stroke-dasharray=\"4 2\"/>\n";
        }
    }
    // Legend: one swatch per column, then the reference line.
    int ly = plot_bottom + 52;
    for (std::size_t k = 0; k < columns; ++k, ly += LEGEND_ROW) {
        svg << "<rect x=\"" << LEFT << "\" y=\"" << ly - 10 << "\" width=\"14\" height=\"10\" fill=\""
            << COLOURS[k % (sizeof COLOURS / sizeof COLOURS[0])] << "\"/>\n"
            << "<text x=\"" << LEFT + 20 << "\" y=\"" << ly << "\">" << escape(c.columns[k].label)
            << (c.columns[k].runs.size() > 1 ? " (median; whiskers: min to max)" : "") << "</text>\n";
    }
    svg << "<line x1=\"" << LEFT << "\" y1=\"" << ly - 5 << "\" x2=\"" << LEFT + 14 << "\" y2=\"" << ly - 5
        << "\" stroke=\"black\" stroke-width=\"2\" stroke-dasharray=\"4 2\"/>\n"
        << "<text x=\"" << LEFT + 20 << "\" y=\"" << ly << "\">IBM PS/2 model 95 (reference)</text>\n"
        << "</svg>\n";
    return svg.str();
}
