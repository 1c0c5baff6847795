-- wrk script for bench/rankd_http.sh: 90 % "101" rank requests, 10 % signed "100" submissions.
-- Arguments: rank bodies file, submit bodies file, number of wrk threads. Every signed body is
-- used once (a second use would be a replay), each thread taking its own share of them.
local counter = 0

function setup(thread)
  thread:set("tid", counter)
  counter = counter + 1
end

function init(args)
  local nthreads = tonumber(args[3])
  rank, submit = {}, {}
  for line in io.lines(args[1]) do rank[#rank + 1] = line end
  local n = 0
  for line in io.lines(args[2]) do
    if n % nthreads == tid then submit[#submit + 1] = line end
    n = n + 1
  end
  i, s = 0, 0
  wrk.method = "POST"
  wrk.headers["Content-Type"] = "application/json; charset=utf-8"
end

function request()
  i = i + 1
  local body
  if i % 10 == 0 and s < #submit then
    s = s + 1
    body = submit[s]
  else
    body = rank[(i % #rank) + 1]
  end
  return wrk.format(nil, nil, nil, body)
end

function done(summary, latency, requests)
  io.write(string.format("RESULT requests=%d seconds=%.3f rps=%.0f p50_us=%d p99_us=%d non2xx=%d errors=%d\n",
    summary.requests, summary.duration / 1e6, summary.requests / (summary.duration / 1e6),
    latency:percentile(50), latency:percentile(99), summary.errors.status,
    summary.errors.connect + summary.errors.read + summary.errors.write + summary.errors.timeout))
end
