// Dialog templates of the Windows tests.
#pragma once
#define IDD_TEST_TRANSLUCENT 9001
#define IDD_TEST_CONTROLS 9002
#define IDD_TEST_HOST 9003
