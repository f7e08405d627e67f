// The polygon fills and strokes of PX_Context: an edge table in device pixels, four sub-rows per
// pixel row, coverage accumulated per column under the non-zero rule, and one source-over pixel
// per covered column with the paint colour evaluated for the row.
#include "PX_View/render/PX_Context.h"
#include "PX_View/render/PX_ContextShading.h"
#include "PX_View/render/PX_VectorMath.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr float kEndMarkerY = -5000.0f;

// A float bounded to [lo, hi] as an int; NaN counts as lo.
int32_t toInt(float v, int32_t lo, int32_t hi) {
    if (!(v > static_cast<float>(lo))) return lo;
    if (!(v < static_cast<float>(hi))) return hi;
    return static_cast<int32_t>(v);
}

// A stable merge sort that sorts through the caller's scratch array instead of allocating.
template <typename T, typename Less>
void stableSort(T* items, T* scratch, int32_t count, Less less) {
    for (int32_t width = 1; width < count; width *= 2) {
        for (int32_t lo = 0; lo < count; lo += 2 * width) {
            const int32_t mid = std::min(lo + width, count);
            const int32_t hi = std::min(lo + 2 * width, count);
            int32_t a = lo, b = mid, out = lo;
            while (a < mid && b < hi) scratch[out++] = less(items[b], items[a]) ? items[b++] : items[a++];
            while (a < mid) scratch[out++] = items[a++];
            while (b < hi) scratch[out++] = items[b++];
        }
        std::copy(scratch, scratch + count, items);
    }
}

// The x where an edge meets the height y.
float crossingX(float x0, float y0, float x1, float y1, float y) {
    return (x0 - x1) * (y1 - y) / (y1 - y0) + x1;
}

bool crosses(float y0, float y1, float y) {
    return (y0 - y) * (y1 - y) <= 0.0f && y0 != y1;
}

// The least device x of the points (separators passed over), as the edges compute it; NaN when a
// coordinate is not a number, infinity without points.
float leftmost(const PX_Point* pts, int32_t n, float scale, float originX) {
    float least = INFINITY;
    for (int32_t i = 0; i < n; ++i) {
        if (pts[i].isSeparator()) continue;
        const float x = pts[i].x * scale + originX;
        if (!(x >= least)) least = x == x ? x : -INFINITY; // NaN keeps the fill as it was
    }
    return least;
}

// The source pixel of a column with that coverage (four sub-rows of at most 1) in the colour;
// false when it does not reach one alpha step.
bool coveredPixel(const PX_Colour& colour, float covered, PX_Pixel& source) {
    const float a = covered * 63.75f * colour.alpha;
    if (!(a >= 1.0f)) return false;
    source = {PX_Pixel::truncToByte(colour.red * a), PX_Pixel::truncToByte(colour.green * a),
              PX_Pixel::truncToByte(colour.blue * a), PX_Pixel::truncToByte(a)};
    return true;
}

// n copies of the pixel from dst on: a few stored one by one, then doubled by block copies (a
// pixel is four single bytes to the compiler, which would store them one at a time).
void fillPixels(PX_Pixel* dst, int32_t n, const PX_Pixel& pixel) {
    int32_t done = std::min(n, 8);
    for (int32_t i = 0; i < done; ++i) dst[i] = pixel;
    while (done < n) {
        const int32_t block = std::min(done, n - done);
        std::memcpy(dst + done, dst, static_cast<size_t>(block) * sizeof(PX_Pixel));
        done += block;
    }
}

// One sub-row at height y of both scans: the edges in groups of four from the first unfinished one,
// until a group starts below y. A crossing left of column 0 goes to onLeft(direction), one in a
// column before `right` to onColumn(x, column, direction) (column = floor(x)), in edge order; an
// edge that ended above y is marked finished and counted; then `start` skips the finished edges.
template <class E, class Left, class Column>
void walkSubRow(E* edges, int32_t& start, int32_t count, int32_t& finished, float y, int32_t right,
                Left&& onLeft, Column&& onColumn) {
    for (int32_t g = start; g < count && y > edges[g].y0; g += 4) {
        for (int32_t e = g; e < g + 4; ++e) {
            E& edge = edges[e];
            if (crosses(edge.y0, edge.y1, y)) {
                const float x = crossingX(edge.x0, edge.y0, edge.x1, edge.y1, y);
                const float column = std::floor(x);
                if (!(column < static_cast<float>(right))) continue;
                if (column < 0.0f)
                    onLeft(edge.direction);
                else
                    onColumn(x, column, edge.direction);
            } else if (e < count && !edge.finished && edge.y1 < y) {
                edge.finished = true;
                ++finished;
            }
        }
    }
    while (start < count && edges[start].finished) ++start;
}

// Drops the finished edges from `start` on in one pass, keeping the order of the others; answers
// how many are left (they now start at 0).
template <class E>
int32_t dropFinishedEdges(E* edges, int32_t start, int32_t count) {
    int32_t kept = 0;
    for (int32_t e = start; e < count; ++e) {
        if (!edges[e].finished) edges[kept++] = edges[e];
    }
    return kept;
}

// The polynomial sine of the circle, for 0 <= a <= pi / 2.
float polySin(float a) {
    const float a2 = a * a;
    return a * (1.0f - a2 * (0.16666667f - a2 * (0.008333334f - a2 * (0.0001984127f - a2 * 2.7557319e-06f))));
}

} // namespace

PX_Colour* PX_Context::paintForFill() {
    if (!paint) {
        PX_STD::print("PaintColour is NULL");
        paint = &plain;
    }
    return paint;
}

void PX_Context::logLimitOnce(LoggedLimit limit, const char* text) {
    if (loggedLimits & limit) return;
    loggedLimits |= limit;
    PX_STD::print("PX_Context %s: %s", name, text);
}

int32_t PX_Context::buildEdges(const PX_Point* pts, int32_t n, bool subPaths) {
    Edge* edges = scratch->edges;
    int32_t count = 0;
    bool cut = false;
    auto addEdge = [&](const PX_Point& a, const PX_Point& b) {
        const float ax = a.x * scale + originX, ay = a.y * scale + originY;
        const float bx = b.x * scale + originX, by = b.y * scale + originY;
        if (ay == by) return; // horizontal: never crossed
        if (count >= kMaxEdges) {
            cut = true;
            return;
        }
        edges[count++] = ay < by ? Edge{ax, ay, bx, by, 1.0f, false} : Edge{bx, by, ax, ay, -1.0f, false};
    };
    if (subPaths) {
        // A separator, or the end of the points, closes the current sub-path to its first point.
        int32_t start = 0;
        for (int32_t i = 0; i < n; ++i) {
            if (pts[i].isSeparator()) {
                start = i + 1;
                continue;
            }
            const bool closes = i + 1 >= n || pts[i + 1].isSeparator();
            addEdge(pts[i], closes ? pts[start] : pts[i + 1]);
        }
    } else {
        for (int32_t i = 0; i < n; ++i) addEdge(pts[i], pts[(i + 1) % n]);
    }
    if (cut) logLimitOnce(kEdgesCut, "a polygon of more than 3997 edges is cut");
    writeEndMarkers(count);
    return count;
}

void PX_Context::writeEndMarkers(int32_t count) {
    for (int32_t k = 0; k < 3; ++k)
        scratch->edges[count + k] = Edge{0.0f, kEndMarkerY, 0.0f, kEndMarkerY, 0.0f, false};
}

bool PX_Context::beginFill(const PX_Point* pts, int32_t n, float& top, float& bottom) {
    if (!pixels || !pts || n < 1) return false;
    paintForFill();
    PX_Rect box;
    box.boundsOfPoints(pts, n);
    top = box.y * scale + originY;
    bottom = top + box.h * scale;
    return true;
}

void PX_Context::paintRow(int32_t row, int32_t from, int32_t to, int32_t left, float top, float bottom,
                          PathShader* shader) {
    float* coverage = scratch->coverage;
    PX_Colour& rowColour = scratch->rowColour;
    rowColour.setFromGradient(paint, (static_cast<float>(row) - top) / (bottom - top));
    PX_Pixel* line = pixels + static_cast<size_t>(row) * static_cast<size_t>(width);
    // Columns left of the clip are cleared, never painted.
    const int32_t start = std::clamp(left, from, std::max(from, to));
    std::fill(coverage + from, coverage + start, 0.0f);
    // Neighbours of the same coverage take the same source pixel: it is made once per run, and an
    // opaque one is stored (source-over of an opaque pixel is the pixel itself).
    float runCoverage = 0.0f;
    bool runPaints = false;
    PX_Pixel source{};
    for (int32_t c = start; c < to; ++c) {
        const float covered = coverage[c];
        if (covered == 0.0f) continue; // no colour times zero coverage reaches a whole byte
        coverage[c] = 0.0f;
        if (!shader) {
            if (covered != runCoverage) {
                runCoverage = covered;
                runPaints = coveredPixel(rowColour, covered, source);
            }
            if (!runPaints) continue;
            if (source.a == 255)
                line[c] = source;
            else
                line[c].blendSourceOver(source);
            continue;
        }
        const float a = covered * 63.75f * rowColour.alpha;
        if (!(a >= 1.0f)) continue;
        scratch->shaded.copyRGBA(rowColour);
        shader->shade(static_cast<float>(c) - originX + 0.5f, static_cast<float>(row) - originY + 0.5f,
                      scratch->shaded);
        const PX_Colour* colour = &scratch->shaded;
        const PX_Pixel shaded{PX_Pixel::truncToByte(colour->red * a),
                              PX_Pixel::truncToByte(colour->green * a),
                              PX_Pixel::truncToByte(colour->blue * a), PX_Pixel::truncToByte(a)};
        line[c].blendSourceOver(shaded);
    }
}

void PX_Context::fillPolygon(const PX_Point* pts, int32_t n, PathShader* shader) {
    float top = 0.0f, bottom = 0.0f;
    if (!beginFill(pts, n, top, bottom)) return;

    const int32_t left = toInt(std::trunc(clip.x * scale), -1, kMaxSide);
    const int32_t clipTop = toInt(std::trunc(clip.y * scale), -1, kMaxSide);
    const int32_t clipRight = toInt(std::ceil((clip.x + clip.w) * scale), -1, kMaxSide);
    const int32_t clipBottom = toInt(std::ceil((clip.y + clip.h) * scale), -1, kMaxSide);
    int32_t right = std::min(clipRight, width);
    if (right > kMaxColumns) {
        logLimitOnce(kWidthCut, "columns beyond 4096 are not filled");
        right = kMaxColumns;
    }
    const int32_t first = std::max({0, clipTop, toInt(std::floor(top), -1, kMaxSide)});
    const int32_t last = std::min({clipBottom, toInt(std::ceil(bottom), -1, kMaxSide), height});
    if (first >= last || right <= 0) return;
    // Work no pixel would show: a plain colour too transparent to reach one alpha step at full
    // coverage, or a shape wholly right of the clip (crossings there are passed over; one column
    // of margin for the rounding of a crossing between its edge's ends).
    if (!paint->isGradient() && !(255.0f * paint->alpha >= 1.0f)) return;
    if (!(leftmost(pts, n, scale, originX) - 1.0f < static_cast<float>(right))) return;

    // The runs' fill depends on the points, the scale, the origin and the clip's rows and columns
    // only: a fill drawn before under the same is painted from what it recorded.
    PX_CoverageCache* cache = !shader && coverageRuns ? coverageCache() : nullptr;
    if (cache) {
        cache->beginKey('F');
        for (const float v : {scale, originX, originY}) cache->add(v);
        for (const int32_t v : {first, last, left, right, n}) cache->add(v);
        cache->addBytes(pts, sizeof(PX_Point) * static_cast<size_t>(n));
        if (const std::vector<uint8_t>* recorded = cache->find()) {
            replayRuns(*recorded, top, bottom);
            return;
        }
    }
    int32_t count = buildEdges(pts, n, true);
    Edge* edges = scratch->edges;
    stableSort(edges, scratch->sorting, count,
               [](const Edge& a, const Edge& b) { return a.y0 < b.y0 || (a.y0 == b.y0 && a.y1 < b.y1); });
    if (!shader && coverageRuns && count <= kMaxRunEdges) {
        std::vector<uint8_t> record;
        fillByRuns(count, first, last, left, right, top, bottom, cache ? &record : nullptr);
        if (cache) cache->store(std::move(record));
        return;
    }
    float* coverage = scratch->coverage;
    float* partial = scratch->partial;
    float* full = scratch->full;
    // The columns one sub-row's edges cross, in the crossing list (columns as floats, exact).
    Crossing* crossed = crossings;
    int32_t start = 0;
    int32_t finished = 0;
    // The columns the row's coverage reaches: only those are summed, painted and cleared.
    int32_t rowFrom = right, rowTo = 0;
    for (int32_t r = 4 * first; r < 4 * last; ++r) {
        const float y = (static_cast<float>(r) + 0.5f) * 0.25f;
        float running = 0.0f;
        int32_t numCrossed = 0;
        // Groups of four edges from the first unfinished one, until a group starts below y.
        walkSubRow(
            edges, start, count, finished, y, right,
            [&](float direction) {
                running += direction;
                if (numCrossed == 0) crossed[numCrossed++] = {-1.0f, 0.0f}; // marks the row as crossed
            },
            [&](float x, float column, float direction) {
                const int32_t px = static_cast<int32_t>(column);
                partial[px] += (1.0f - (x - column)) * direction;
                full[px] += direction;
                crossed[numCrossed++] = {column, direction};
            });
        if (finished > 100) {
            count = dropFinishedEdges(edges, start, count);
            writeEndMarkers(count);
            start = 0;
            finished = 0;
        }
        if (numCrossed > 0) {
            // Left to right over the crossed columns: each takes its partial coverage and passes
            // the winding on; the runs between them take the winding that reaches them (nothing
            // where it is 0). Columns left of the clip pass the winding on and gain nothing.
            std::sort(crossed, crossed + numCrossed,
                      [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
            const float lowestColumn = crossed[0].x < 0.0f
                                           ? (numCrossed > 1 ? crossed[1].x : static_cast<float>(right))
                                           : crossed[0].x;
            const auto lowest = static_cast<int32_t>(lowestColumn);
            int32_t c = running != 0.0f ? 0 : lowest;
            rowFrom = std::min(rowFrom, std::max(c, left));
            auto addRun = [&](int32_t from, int32_t to) {
                if (running == 0.0f) return;
                const float covered = std::min(1.0f, std::fabs(running));
                for (int32_t k = std::max(from, left); k < to; ++k) coverage[k] += covered;
            };
            for (int32_t i = 0; i < numCrossed; ++i) {
                const auto px = static_cast<int32_t>(crossed[i].x);
                if (px < c) continue; // the mark, or a column crossed twice
                addRun(c, px);
                if (px >= left) coverage[px] += std::min(1.0f, std::fabs(partial[px] + running));
                running += full[px];
                partial[px] = 0.0f;
                full[px] = 0.0f;
                c = px + 1;
            }
            if (running != 0.0f) {
                addRun(c, right);
                c = right;
            }
            rowTo = std::max(rowTo, c);
        }
        if ((r & 3) == 3 && rowFrom < rowTo) {
            paintRow(r / 4, rowFrom, rowTo, left, top, bottom, shader);
            rowFrom = right;
            rowTo = 0;
        }
    }
}

void PX_Context::fillByRuns(int32_t count, int32_t first, int32_t last, int32_t left, int32_t right,
                            float top, float bottom, std::vector<uint8_t>* record) {
    // The crossings are found exactly as the column scan finds them (the same groups of four
    // edges, the same finished edges); only their coverage is kept as runs of columns.
    Edge* edges = scratch->edges;
    RunHit* hits = scratch->hits;
    const int32_t from = std::max(left, 0);
    int32_t numRuns[4] = {0, 0, 0, 0};
    int32_t start = 0;
    int32_t finished = 0;
    int64_t lastRecorded = -1; // where the record's last row begins
    for (int32_t r = 4 * first; r < 4 * last; ++r) {
        const float y = (static_cast<float>(r) + 0.5f) * 0.25f;
        float running = 0.0f;
        int32_t numHits = 0;
        walkSubRow(
            edges, start, count, finished, y, right, [&](float direction) { running += direction; },
            [&](float x, float column, float direction) {
                hits[numHits++] = {static_cast<int32_t>(column), (1.0f - (x - column)) * direction,
                                   direction};
            });
        if (finished > 100) {
            count = dropFinishedEdges(edges, start, count);
            writeEndMarkers(count);
            start = 0;
            finished = 0;
        }
        numRuns[r & 3] = subRowRuns(numHits, running, from, right, scratch->runs[r & 3]);
        if ((r & 3) != 3) continue;
        const int32_t row = r / 4;
        CoverageRun* segments = scratch->segments;
        const int32_t numSegments = rowSegments(numRuns, segments);
        paintSegments(row, segments, numSegments, top, bottom);
        if (!record || numSegments == 0) continue;
        // A row of the same segments right below the last recorded one only counts it once more.
        const size_t bytes = sizeof(CoverageRun) * static_cast<size_t>(numSegments);
        if (lastRecorded >= 0) {
            int32_t header[3];
            std::memcpy(header, record->data() + lastRecorded, sizeof header);
            if (header[0] + header[1] == row && header[2] == numSegments &&
                std::memcmp(record->data() + lastRecorded + sizeof header, segments, bytes) == 0) {
                ++header[1];
                std::memcpy(record->data() + lastRecorded, header, sizeof header);
                continue;
            }
        }
        lastRecorded = static_cast<int64_t>(record->size());
        PX_CoverageWriter writer(*record);
        for (const int32_t v : {row, 1, numSegments}) writer.put(v);
        writer.putBytes(segments, bytes);
    }
}

void PX_Context::replayRuns(const std::vector<uint8_t>& recorded, float top, float bottom) {
    PX_CoverageReader reader(recorded);
    while (reader.more()) {
        const auto row = reader.get<int32_t>();
        const auto rows = reader.get<int32_t>();
        const auto numSegments = reader.get<int32_t>();
        CoverageRun* segments = scratch->segments;
        std::memcpy(segments, reader.take(sizeof(CoverageRun) * static_cast<size_t>(numSegments)),
                    sizeof(CoverageRun) * static_cast<size_t>(numSegments));
        for (int32_t k = 0; k < rows; ++k) paintSegments(row + k, segments, numSegments, top, bottom);
    }
}

int32_t PX_Context::subRowRuns(int32_t numHits, float running, int32_t from, int32_t right,
                               CoverageRun* runs) {
    // In column order, keeping the edges' order within a column: its partial coverages are summed
    // in that order.
    RunHit* hits = scratch->hits;
    stableSort(hits, scratch->hitSorting, numHits,
               [](const RunHit& a, const RunHit& b) { return a.column < b.column; });
    int32_t numRuns = 0;
    const auto add = [&](int32_t first, int32_t end, float covered) {
        first = std::max(first, from);
        if (first < end && covered != 0.0f) runs[numRuns++] = {first, end, covered};
    };
    // As the column scan sums a sub-row: full coverage between crossed columns where the winding
    // is not 0, each crossed column its partial coverage plus the winding that reaches it.
    int32_t c = 0;
    for (int32_t i = 0; i < numHits;) {
        const int32_t px = hits[i].column;
        float partial = 0.0f, full = 0.0f;
        for (; i < numHits && hits[i].column == px; ++i) {
            partial += hits[i].partial;
            full += hits[i].direction;
        }
        if (running != 0.0f) add(c, px, 1.0f);
        add(px, px + 1, std::min(1.0f, std::fabs(partial + running)));
        running += full;
        c = px + 1;
    }
    if (running != 0.0f) add(c, right, 1.0f);
    return numRuns;
}

int32_t PX_Context::rowSegments(const int32_t* numRuns, CoverageRun* segments) {
    // Every column where a sub-row's run begins or ends.
    int32_t* breaks = scratch->breaks;
    int32_t numBreaks = 0;
    for (int32_t k = 0; k < 4; ++k) {
        for (int32_t i = 0; i < numRuns[k]; ++i) {
            breaks[numBreaks++] = scratch->runs[k][i].from;
            breaks[numBreaks++] = scratch->runs[k][i].to;
        }
    }
    if (numBreaks == 0) return 0;
    std::sort(breaks, breaks + numBreaks);
    numBreaks = static_cast<int32_t>(std::unique(breaks, breaks + numBreaks) - breaks);
    int32_t numSegments = 0;
    int32_t next[4] = {0, 0, 0, 0};
    for (int32_t b = 0; b + 1 < numBreaks; ++b) {
        const int32_t start = breaks[b], end = breaks[b + 1];
        // The sub-rows' coverage added in their order, as the column scan adds it.
        float covered = 0.0f;
        for (int32_t k = 0; k < 4; ++k) {
            const CoverageRun* runs = scratch->runs[k];
            while (next[k] < numRuns[k] && runs[next[k]].to <= start) ++next[k];
            if (next[k] < numRuns[k] && runs[next[k]].from <= start) covered += runs[next[k]].covered;
        }
        if (covered != 0.0f) segments[numSegments++] = {start, end, covered};
    }
    return numSegments;
}

void PX_Context::paintSegments(int32_t row, const CoverageRun* segments, int32_t count, float top,
                               float bottom) {
    if (count == 0) return;
    PX_Colour& rowColour = scratch->rowColour;
    rowColour.setFromGradient(paint, (static_cast<float>(row) - top) / (bottom - top));
    PX_Pixel* line = pixels + static_cast<size_t>(row) * static_cast<size_t>(width);
    for (int32_t i = 0; i < count; ++i) {
        const CoverageRun& segment = segments[i];
        PX_Pixel source;
        if (!coveredPixel(rowColour, segment.covered, source)) continue;
        if (source.a == 255) {
            fillPixels(line + segment.from, segment.to - segment.from, source);
        } else {
            for (int32_t c = segment.from; c < segment.to; ++c) line[c].blendSourceOver(source);
        }
    }
}

void PX_Context::fillPolygonWith(const PX_Point* pts, int32_t n, PX_Colour* colour) {
    PX_Colour* previous = paint;
    paint = colour;
    fillPolygon(pts, n, nullptr);
    paint = previous;
}

void PX_Context::strokePolylineWith(const PX_Point* pts, int32_t n, float strokeWidth, bool closed,
                                    PX_Colour* colour) {
    PX_Colour* previous = paint;
    paint = colour;
    strokePolyline(pts, n, strokeWidth, closed);
    paint = previous;
}

void PX_Context::strokePolyline(const PX_Point* pts, int32_t n, float strokeWidth, bool closed) {
    if (!pixels || !pts || n < 2) return;
    // The path is simplified and maybe closed in the context's own copy, never in the caller's.
    PX_Point* path = scratch->strokePath;
    int32_t m = n;
    if (m > kPointBufferSize) {
        logLimitOnce(kStrokeCut, "a stroke of more than 4096 points is cut");
        m = kPointBufferSize;
    }
    std::copy(pts, pts + m, path);
    if (closed && !(path[0] == path[m - 1])) path[m++] = path[0];
    m = simplifyPath(path, m, 0.3f, 0.05f);
    int32_t count = kPointBufferSize;
    if (!outLinePathWithJoins(path, m, strokeWidth * 0.5f, scratch->outline, count) && count > 0)
        logLimitOnce(kStrokeCut, "a stroke outline of more than 4096 points is cut");
    if (count > 0) fillPolygon(scratch->outline, count, nullptr);
}

void PX_Context::drawRect(const PX_Rect& r, float strokeWidth) {
    const PX_Point outline[] = {{r.x, r.y}, {r.x, r.y + r.h}, {r.x + r.w, r.y + r.h}, {r.x + r.w, r.y}};
    if (paint && paint->isGradient()) {
        strokePolylineWith(outline, 4, strokeWidth, true, paint);
    } else {
        strokePolyline(outline, 4, strokeWidth, true);
    }
}

void PX_Context::drawCircle(const PX_Point& centre, float radius, float strokeWidth) {
    const int32_t k = toInt(std::trunc(radius), 1, 64);
    const float step = 1.5707963705062866f / static_cast<float>(k);
    PX_Point* P = pointBuffer;
    for (int32_t i = 0; i < k; ++i) {
        const float a = static_cast<float>(i) * step;
        const float s = polySin(a);
        const float c = 1.0f - std::fabs(1.0f - polySin(1.5707964f - a));
        P[i] = {centre.x + radius * s, centre.y + radius * c};
        P[k + i] = {centre.x + radius * c, centre.y - radius * s};
        P[2 * k + i] = {centre.x - radius * s, centre.y - radius * c};
        P[3 * k + i] = {centre.x - radius * c, centre.y + radius * s};
    }
    strokePolyline(P, 4 * k, strokeWidth, true);
}

void PX_Context::accumulateCoverage(float start, float end, float* row) {
    if (!row || end < 0.0f || start > 3000.0f) return;
    if (!(start < end)) {
        PX_STD::print("out of order or same");
        return;
    }
    start = std::max(start, 0.0f);
    end = std::min(end, 4001.0f);
    const float s = std::floor(start);
    int32_t firstFull = static_cast<int32_t>(s);
    if (start - s > 0.0f) {
        row[firstFull] += 1.0f - (start - s);
        ++firstFull;
    }
    const float endFloor = std::floor(end);
    const int32_t e = std::min(static_cast<int32_t>(endFloor), 4000);
    for (int32_t k = firstFull; k <= e; ++k) row[k] += 1.0f;
    row[e] -= 1.0f - (end - endFloor);
}

int32_t PX_Context::removeBridge(int32_t count) {
    Edge* edges = scratch->edges;
    for (int32_t e = 0; e + 1 < count; ++e) {
        const Edge& a = edges[e];
        const Edge& b = edges[e + 1];
        if (a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1) {
            PX_STD::print("found bridge segments");
            std::copy(edges + e + 2, edges + count + 3, edges + e);
            return count - 2;
        }
    }
    return count;
}

bool PX_Context::accumulateSpans(int32_t numCrossings) {
    // Insertion sort: stable, allocation-free, and done at once when already in order.
    for (int32_t i = 1; i < numCrossings; ++i) {
        const Crossing c = crossings[i];
        int32_t j = i;
        for (; j > 0 && c.x < crossings[j - 1].x; --j) crossings[j] = crossings[j - 1];
        crossings[j] = c;
    }
    bool covered = false;
    float sum = 0.0f;
    float spanStart = 0.0f;
    for (int32_t i = 0; i < numCrossings; ++i) {
        const float before = sum;
        sum += crossings[i].direction;
        if (std::fabs(before) < 0.1f && std::fabs(sum) >= 0.1f) {
            spanStart = crossings[i].x;
        } else if (std::fabs(before) >= 0.1f && std::fabs(sum) < 0.1f) {
            accumulateCoverage(spanStart, crossings[i].x, scratch->coverage);
            covered = true;
        }
    }
    if (std::fabs(sum) > 0.9f) PX_STD::print("Ugh, an uneven number of crossing lines on this");
    return covered;
}

void PX_Context::fillPolygonCoverage(const PX_Point* pts, int32_t n, PathShader* shader) {
    fillPolygonBySpans(pts, n, shader, true);
}

void PX_Context::fillPolygonCrossings(const PX_Point* pts, int32_t n, PathShader* shader) {
    fillPolygonBySpans(pts, n, shader, false);
}

void PX_Context::fillPolygonBySpans(const PX_Point* pts, int32_t n, PathShader* shader, bool sortByY) {
    float top = 0.0f, bottom = 0.0f;
    if (!beginFill(pts, n, top, bottom)) return;
    int32_t columns = width;
    if (columns > kMaxColumns) {
        logLimitOnce(kWidthCut, "columns beyond 4096 are not filled");
        columns = kMaxColumns;
    }
    const int32_t first = std::max(0, toInt(std::floor(top), -1, kMaxSide));
    const int32_t last = std::min(toInt(std::ceil(bottom), -1, kMaxSide), height);
    if (first >= last) return;

    int32_t count = buildEdges(pts, n, false);
    Edge* edges = scratch->edges;
    if (sortByY) {
        stableSort(edges, scratch->sorting, count,
                   [](const Edge& a, const Edge& b) { return a.y0 < b.y0 || (a.y0 == b.y0 && a.y1 < b.y1); });
    } else {
        stableSort(edges, scratch->sorting, count,
                   [](const Edge& a, const Edge& b) { return a.x0 + a.x1 < b.x0 + b.x1; });
    }
    count = removeBridge(count);
    float* coverage = scratch->coverage;
    const float widthLimit = static_cast<float>(width) + 2000.0f;
    int32_t start = 0;
    bool rowCovered = false;
    for (int32_t r = 4 * first; r < 4 * last; ++r) {
        const float y = (static_cast<float>(r) + 0.5f) * 0.25f;
        int32_t numCrossings = 0;
        auto addCrossing = [&](const Edge& edge) {
            const float x = crossingX(edge.x0, edge.y0, edge.x1, edge.y1, y);
            if (!sortByY || (x >= -2000.0f && x <= widthLimit))
                crossings[numCrossings++] = Crossing{x, edge.direction};
        };
        if (sortByY) {
            while (start < count && edges[start].y1 < y) ++start;
            if (start < count && edges[start].y0 <= y) {
                for (int32_t e = start; e < count && edges[e].y0 < y; ++e) {
                    if (crosses(edges[e].y0, edges[e].y1, y)) addCrossing(edges[e]);
                }
            }
        } else {
            for (int32_t e = 0; e < count; ++e) {
                if (crosses(edges[e].y0, edges[e].y1, y)) addCrossing(edges[e]);
            }
        }
        if (numCrossings >= 2) rowCovered |= accumulateSpans(numCrossings);
        if ((r & 3) == 3 && rowCovered) {
            paintRow(r / 4, 0, columns, 0, top, bottom, shader);
            // Spans may reach past the columns painted; nothing of them may stay for later rows.
            std::fill(coverage + columns, coverage + kMaxColumns + 1, 0.0f);
            rowCovered = false;
        }
    }
}
