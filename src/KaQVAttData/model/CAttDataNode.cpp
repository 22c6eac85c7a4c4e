/*
 * Defines the data node's class identity; its base-class query is linked at load.
 */
#include "KaQVAttData/model/CAttDataNode.h"

#include "KaQVAttData/model/NodeClassImpl.h"

KAQV_IMPLEMENT_NODE_CLASS(CAttDataNode, "CAttDataNode", "QV_3_1", nullptr)

CAttDataNode::CAttDataNode() = default;

CAttDataNode::~CAttDataNode() = default;
