// The DOM node stand-in carries the reader's handle unchanged.
#include "platform/XmlDom.h"

#include <gtest/gtest.h>

namespace {

TEST(XmlDomTest, NodeCarriesItsHandle)
{
    int nElement = 0;
    const CDomNode node(&nElement);
    EXPECT_TRUE(static_cast<bool>(node));
    EXPECT_EQ(node.Get(), &nElement);
    EXPECT_FALSE(static_cast<bool>(CDomNode()));
    EXPECT_EQ(CDomNode().Get(), nullptr);
}

}  // namespace
