#include "COlmEngine.h"

#include <gtest/gtest.h>

TEST(COlmEngine, KeepsWorkFolder)
{
    COlmEngine engine(QStringLiteral("/tmp/work/"));
    EXPECT_EQ(engine.m_strWorkFolder, QStringLiteral("/tmp/work/"));
}
