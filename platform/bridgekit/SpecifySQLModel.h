#pragma once

#include "basekit/unistring.h"

#include <cstdint>

/// What the Specify SQL window asks of its model: the query (a text, or a
/// calculation that makes it) of a step or of a connection handed in, and
/// its data source.
class SpecifySQLModel {
public:
    virtual ~SpecifySQLModel() = default;
    /// A connection was handed in, rather than a step's.
    virtual bool IsDirect() = 0;
    /// False when there is no step query to show (a direct connection, or a
    /// step whose profile is not an ODBC one).
    virtual bool GetQuery(bool& calculated, Quarn::unistring& dataSource, Quarn::unistring& query) = 0;
    virtual bool SetQuery(int32_t kind, int32_t ignored, const Quarn::unistring& text) = 0;
    virtual bool ChooseDataSource(Quarn::unistring& dataSource) = 0;
    virtual bool SpecifyQueryCalculation(Quarn::unistring& calculation) = 0;
    virtual bool Confirm() = 0;
};
