/*
 * Gives the MDI frame an empty message map that defers to its base.
 */
#include "xtp/XTPFrameWnd.h"

BEGIN_MESSAGE_MAP(CXTPMDIFrameWnd, CMDIFrameWnd)
END_MESSAGE_MAP()
