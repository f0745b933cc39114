-- wrk script: POSTs of one endpoint of the wash server, form-encoded.
--   ZW_ENDPOINT  findplate | setservice
--   ZW_DEVICES   logged-in devices "bench-0" .. "bench-(N-1)"
--   ZW_PRODUCTS  file of "productid companyid plate" lines (setservice)
--   ZW_PLATE     the plate that findplate looks up
--   ZW_PROVIDER  the car wash's company id
--   ZW_THREADS   wrk's -t
--   ZW_START     the first pair to take (a later run starts past an earlier one)
-- Each thread takes its own (device, product) pairs in turn, so that no
-- recording is a repeat of an earlier one; the replies whose code is "OK" are
-- counted and printed at the end.
local endpoint = os.getenv("ZW_ENDPOINT") or "findplate"
local devices = tonumber(os.getenv("ZW_DEVICES") or "64")
local provider = os.getenv("ZW_PROVIDER") or "0"
local plate = os.getenv("ZW_PLATE") or "8002001"
local products = {}
local products_file = os.getenv("ZW_PRODUCTS")
if products_file then
  for line in io.lines(products_file) do
    local id, company, p = line:match("^(%d+) (%d+) (%S+)$")
    if id then products[#products + 1] = {id, company, p} end
  end
end

local threads = {}
local counter = 0
local thread_count = tonumber(os.getenv("ZW_THREADS") or "1")
local start = tonumber(os.getenv("ZW_START") or "0")
function setup(thread)
  thread:set("offset", counter)
  counter = counter + 1
  threads[#threads + 1] = thread
end

-- Globals of each thread, read by done() through thread:get().
function init(args)
  n = 0
  ok = 0
  total = 0
  recorded = 0
  seen = {}
  wrk.method = "POST"
  wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
end

function request()
  n = n + 1
  if endpoint == "findplate" then
    local device = "bench-" .. ((offset + n) % devices)
    return wrk.format(nil, "/api/vorindel/getproducts.php", nil,
                      "finger=" .. device .. "&command=findplate&licenseplate=" .. plate)
  end
  -- Pair k of this thread (threads interleave): with k = q P + r, product r
  -- and device (q + r) mod D. No pair comes twice for k < P D, and requests
  -- at once are of different vehicles from different devices.
  local k = start + (n - 1) * thread_count + offset
  local r = k % #products
  local q = math.floor(k / #products)
  local device = "bench-" .. ((q + r) % devices)
  local p = products[r + 1]
  return wrk.format(nil, "/api/vorindel/setservice.php", nil,
                    "finger=" .. device .. "&productid=" .. p[1] .. "&companyid=" .. p[2] ..
                    "&companyname=x&servicetype=2&producttype=1&serviceprovider=" .. provider ..
                    "&serviceprovidername=x&licenseplate=" .. p[3] .. "&inputtype=manu")
end

-- A repeat of a recording gets the first reply again, with its serviceid:
-- the distinct serviceids are the washes that must be in the database. A
-- thread's pairs are its own, so its repeats are too.
function response(status, headers, body)
  total = total + 1
  if body:find('"code":"OK"', 1, true) then
    ok = ok + 1
    local id = body:match('"serviceid":"(%d+)"')
    if id and not seen[id] then
      seen[id] = true
      recorded = recorded + 1
    end
  end
end

function done(summary, latency, requests)
  local oks, replies, washes = 0, 0, 0
  for _, t in ipairs(threads) do
    oks = oks + t:get("ok")
    replies = replies + t:get("total")
    washes = washes + t:get("recorded")
  end
  local seconds = summary.duration / 1e6
  io.write(string.format("RESULT %.0f %.2f %.2f %d %d %d %d\n", summary.requests / seconds,
                         latency:percentile(50) / 1000, latency:percentile(99) / 1000,
                         oks, replies, washes, summary.errors.connect + summary.errors.read +
                         summary.errors.write + summary.errors.status + summary.errors.timeout))
end
