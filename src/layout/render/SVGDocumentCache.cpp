#include "layout/render/SVGDocumentCache.h"

// Parsed documents come with the SVG reader; the cache holds none until then.
class SVGDocument {};

SVGDocumentCache::~SVGDocumentCache() = default;
