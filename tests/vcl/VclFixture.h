#pragma once

#include "Forms.h"
#include "Recorders.h"

#include <gtest/gtest.h>

// Application and Screen for one test, as the Forms unit's start-up makes them.
class VclFixture : public ::testing::Test
{
protected:
    void SetUp() override { Forms::Initialization(); }
    void TearDown() override { Forms::Finalization(); }

    MessageRecorder messages;
};
