// The DOM stand-ins carry pugixml's handles unchanged.
#include "platform/XmlDom.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace {

TEST(XmlDomTest, NodeAndDocumentCarryTheirHandles)
{
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string("<root><child/></root>"));
    // The document's first child is <root>, so the second step reaches <child>.
    pugi::xml_node child = doc.first_child().first_child();

    const CDomNode node(child.internal_object());
    EXPECT_TRUE(static_cast<bool>(node));
    // Wrapping the raw handle again must give an equal node, which shows that the pointer passed
    // through CDomNode unchanged.
    EXPECT_EQ(pugi::xml_node(node.Get()), child);
    EXPECT_FALSE(static_cast<bool>(CDomNode()));
    EXPECT_EQ(CDomNode().Get(), nullptr);

    const CDomDocument dom(&doc);
    EXPECT_EQ(dom.Get(), &doc);
    EXPECT_EQ(CDomDocument().Get(), nullptr);
}

}  // namespace
