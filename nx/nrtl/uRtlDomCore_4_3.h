// The framework's XML DOM engine: one include for the whole node tree.
#pragma once

#include "nx/nrtl/uRtlDomBase.h"
#include "nx/nrtl/uRtlDomDocuments.h"
#include "nx/nrtl/uRtlDomErrors.h"
#include "nx/nrtl/uRtlDomExceptions.h"
#include "nx/nrtl/uRtlDomImplementation.h"
#include "nx/nrtl/uRtlDomNodes.h"
#include "nx/nrtl/uRtlDomTraversal.h"
#include "nx/nrtl/uRtlDomTypes.h"
#include "nx/nrtl/uRtlDtdModel.h"
#include "nx/nrtl/uRtlDtdValidationAgent.h"
#include "nx/nrtl/uRtlXmlAttrValueTokenizer.h"
#include "nx/nrtl/uRtlXmlRules.h"
#include "nx/nrtl/uRtlXmlOutputSource.h"
#include "nx/nrtl/uRtlXmlStreamBuilder.h"
#include "nx/nrtl/uRtlXmlDomReader.h"
#include "nx/nrtl/uRtlDomToXmlParser.h"
