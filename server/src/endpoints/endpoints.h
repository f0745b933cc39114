// Every endpoint of the server, by group.
#pragma once

#include "endpoints/auth_endpoints.h"
#include "endpoints/custom_product_endpoint.h"
#include "endpoints/misc_endpoints.h"
#include "endpoints/product_endpoints.h"
#include "endpoints/registration_endpoints.h"
#include "endpoints/service_endpoints.h"
#include "endpoints/upload_endpoint.h"
